// Any key stream into the line editor: it must never crash, grow the line
// past 255, put the cursor outside the line, or leave the line's cells
// showing anything but the line.
#include <cstdint>
#include <cstdlib>

#include "../consoleFixture.h"
#include "console/runTimeError.h"
#include "renderer/editLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    TestConsole t;
    t.graphics();
    ScreenState& s = t.screen();
    // Where the prompt left the cursor: any row of the window, any column.
    s.cursorRow = static_cast<int16_t>(1 + data[0] % 29);
    s.cursorColumn = static_cast<int16_t>(1 + data[1] % 81);
    const int startRow = s.cursorRow, startColumn = s.cursorColumn;

    std::vector<PcKey> keys;
    for (size_t i = 2; i + 1 < size; i += 2)
        keys.push_back(data[i] & 1 ? PcKey::scan(data[i + 1]) : PcKey::character(data[i + 1]));
    t.platform.typeKeys(keys);

    EntryLine line;
    try {
        line = editLine(*t.console);
    } catch (const BreakRequest&) {
        return 0;
    } catch (const KeyQueueClosed&) {
        return 0;
    }
    if (line.text.size() > 255 || line.cursorIndex < 0 || line.cursorIndex > static_cast<int>(line.text.size())) abort();
    if (s.cursorRow < 1 || s.cursorRow > 29 || s.cursorColumn < 1 || s.cursorColumn > 81) abort();
    if (s.entryGlyph != EntryGlyph::none || s.lineEntryActive) abort();

    // Cells from the start hold the line and then blanks, as long as the
    // line never reached the bottom row (a scroll moves everything up).
    int lastCell = (startColumn - 1) + 255;
    if (startRow + lastCell / 80 < 29) {
        std::vector<uint8_t> frame = t.platform.frame();
        for (int i = 0; startRow + ((startColumn - 1) + i) / 80 < 29; ++i) {
            int offset = (startColumn - 1) + i;
            char expected = i < static_cast<int>(line.text.size()) ? line.text[i] : ' ';
            if (expected == 0 || static_cast<uint8_t>(expected) == 255) expected = ' ';
            if (cellAt(frame, startRow + offset / 80, 1 + offset % 80) != expected) abort();
        }
    }
    return 0;
}
