#pragma once
// Reads one line of at most 255 codes with the PC's line-editing keys,
// echoing it on the screen from the text cursor.
#include <string>

#include "console/console.h"

namespace kalmeron {

constexpr int entryLineCapacity = 255;

// The whole line, wherever the cursor stood when Enter was pressed; the
// screen's text cursor is left standing there.
std::string editLine(Console& console);

}  // namespace kalmeron
