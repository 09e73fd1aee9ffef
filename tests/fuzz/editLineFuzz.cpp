// Any key stream into the line editor: it must never crash, grow the line
// past 255, put the cursor outside the line, or leave the line's cells
// showing anything but the line.
#include <cstdint>
#include <cstdlib>

#include "../renderer/consoleFixture.h"
#include "console/runTimeError.h"
#include "renderer/entry/editLine.h"

using namespace kalmeron;

namespace {

// Whether the cell holds exactly the white-on-black glyph of `code`: one
// glyph compared, where reading the cell back would try all 256, and
// only the cells looked at read.
bool cellShows(const FrameBuffer& frame, int row, int column, char code) {
    const auto& glyph = cp437Glyphs[static_cast<uint8_t>(code)];
    for (int dy = 0; dy < 16; ++dy)
        for (int dx = 0; dx < 8; ++dx) {
            uint8_t pixel = frame.at((column - 1) * 8 + dx, (row - 1) * 16 + dy);
            bool lit = glyph[dy] & (0x80 >> dx);
            if (pixel != (lit ? 15 : 0)) return false;
        }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TestConsole t;
    t.graphics();
    ScreenState& s = t.screen();
    // Where the prompt left the cursor: any row of the window, any column
    // (the top left for inputs too short to say).
    s.cursorRow = static_cast<int16_t>(1 + (size > 0 ? data[0] : 0) % 29);
    s.cursorColumn = static_cast<int16_t>(1 + (size > 1 ? data[1] : 0) % 81);
    const int startRow = s.cursorRow, startColumn = s.cursorColumn;

    std::vector<PcKey> keys;
    for (size_t i = 2; i + 1 < size; i += 2)
        keys.push_back(data[i] & 1 ? PcKey::scan(data[i + 1]) : PcKey::character(data[i + 1]));
    // Enter last: every input ends with a line to check, if none came before.
    keys.push_back(PcKey::character('\r'));
    t.platform.typeKeys(keys);

    std::string line;
    try {
        line = editLine(*t.console);
    } catch (const BreakRequest&) {
        return 0;
    } catch (const KeyQueueClosed&) {
        return 0;
    }
    if (line.size() > 255) abort();
    if (s.cursorRow < 1 || s.cursorRow > 29 || s.cursorColumn < 1 || s.cursorColumn > 81) abort();
    if (s.entryGlyph != EntryGlyph::none || s.lineEntryActive) abort();

    // Cells from the start hold the line and then blanks, as long as the
    // line never reached the bottom row (a scroll moves everything up).
    int lastCell = (startColumn - 1) + 255;
    if (startRow + lastCell / 80 < 29) {
        // The text cursor stands within the line or just past it.
        int cursorCell = (s.cursorRow - 1) * 80 + s.cursorColumn - 1 - ((startRow - 1) * 80 + startColumn - 1);
        if (cursorCell < 0 || cursorCell > static_cast<int>(line.size())) abort();
        // The line's 255 cells and the one past them, where its cursor may stand.
        for (int i = 0; i <= 255 && startRow + ((startColumn - 1) + i) / 80 < 29; ++i) {
            int offset = (startColumn - 1) + i;
            char expected = i < static_cast<int>(line.size()) ? line[i] : ' ';
            if (expected == 0 || static_cast<uint8_t>(expected) == 255) expected = ' ';
            if (!cellShows(s.frame, startRow + offset / 80, 1 + offset % 80, expected)) abort();
        }
    }
    return 0;
}
