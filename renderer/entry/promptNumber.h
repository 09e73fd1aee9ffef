#pragma once
// One entry: prompt, edit, convert, and ask again until the line is good.
#include <string_view>

#include "console/console.h"

namespace kalmeron {

float promptNumber(Console& console, std::string_view prompt);

}  // namespace kalmeron
