#pragma once
// Reads one line of at most 255 codes with the PC's line-editing keys,
// echoing it on the screen from the text cursor.
#include <string>

#include "console/Console.h"

constexpr int entryLineCapacity = 255;

struct EntryLine {
    std::string text;     // the whole line, whatever the cursor index
    int cursorIndex = 0;  // where the cursor stood when Enter was pressed
};

EntryLine editLine(Console& console);
