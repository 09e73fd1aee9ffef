/*
 * Drives the console's screen routines directly on a test platform and checks the pixels, cursor
 * position and output bytes they leave behind. Each test builds its own TestConsole, so no state
 * passes between tests; within one, the ScreenState carries the mode, cursor and key line flag
 * from call to call. Tests that draw call graphics() first, then compare whole frames taken before
 * and after a call or read text back with rowText. Text rows and columns count from 1, pixels from
 * 0, and a text cell is 8 pixels wide and 16 high.
 */
#include <gtest/gtest.h>

#include "console/runTimeError.h"
#include "consoleFixture.h"
#include "renderer/scan/codePlaces.h"

using namespace kalmeron;

namespace {

// The colours tell a low byte capped at 15 from a plain mask of four bits: 273 has low byte 17 and
// must give 15, where a mask would give 1, while 256 has low byte 0 and gives 0. Coordinates off
// the frame are ignored without an error.
TEST(Screen, PlotClipsAndReducesColours) {
    TestConsole t;
    t.graphics();
    struct Case {
        int16_t x, y, colour;
        int expected;  // -1: nothing drawn anywhere
    } cases[] = {
        {10, 10, 0, 0},    {10, 10, 15, 15}, {10, 10, 7, 7},   {10, 10, 16, 15},  {10, 10, 255, 15},
        {10, 10, -1, 15},  {10, 10, 256, 0}, {10, 10, 273, 15}, {640, 0, 5, -1},  {0, 480, 5, -1},
        {-1, 0, 5, -1},    {0, -1, 5, -1},   {639, 479, 9, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " colour " << c.colour);
        clearScreen(t.screen());
        plotPoint(t.screen(), 10, 10, 3, CodePlace::plot);  // an old value that must not show through
        auto before = t.platform.frame();
        plotPoint(t.screen(), c.x, c.y, c.colour, CodePlace::plot);
        auto after = t.platform.frame();
        if (c.expected < 0) {
            EXPECT_EQ(before, after);
        } else {
            EXPECT_EQ(after[c.y * frameWidth + c.x], c.expected);
            // Putting the old pixel back in the copy lets one comparison of whole frames prove
            // that no other pixel changed.
            after[c.y * frameWidth + c.x] = before[c.y * frameWidth + c.x];
            EXPECT_EQ(before, after) << "another pixel changed";
        }
    }
}

TEST(Screen, ModeTwelveFailsWithoutADisplayAndPlottingNeedsIt) {
    TestConsole t;
    t.platform.graphicsAvailable = false;
    try {
        selectScreenMode(t.screen(), 12, CodePlace::graphicsMode);
        FAIL() << "no error";
    } catch (const RunTimeError& e) {
        EXPECT_EQ(e.code, errorNumber::illegalFunctionCall);
    }
    // A failed mode change must leave the state as it was, still mode 0, which is why the plot
    // below throws too.
    EXPECT_EQ(t.screen().mode, 0);
    EXPECT_FALSE(t.screen().used);
    EXPECT_THROW(plotPoint(t.screen(), 1, 1, 1, CodePlace::plot), RunTimeError);
}

// The wrap is deferred: column 81 is a valid cursor state meaning the row is full, and only the
// next character moves down.
TEST(Screen, TextWrapsAtTheEightyFirstCharacter) {
    TestConsole t;
    t.graphics();
    writeText(t.screen(), "? default=1");
    EXPECT_EQ(rowText(t.screen(), 1), "? default=1");
    EXPECT_EQ(t.screen().cursorColumn, 12);

    clearScreen(t.screen());
    std::string eighty(80, 'x');
    writeText(t.screen(), eighty);
    EXPECT_EQ(t.screen().cursorRow, 1);
    EXPECT_EQ(t.screen().cursorColumn, 81);  // row full, still on row 1
    writeChar(t.screen(), 'y');
    EXPECT_EQ(rowText(t.screen(), 1), eighty);
    EXPECT_EQ(rowText(t.screen(), 2), "y");

    clearScreen(t.screen());
    writeText(t.screen(), eighty);
    writeChar(t.screen(), '\r');  // from the row-full state: one row down, not two
    EXPECT_EQ(t.screen().cursorRow, 2);
    EXPECT_EQ(t.screen().cursorColumn, 1);
}

TEST(Screen, ConsoleOutputWrapsLikeTextButMovesForCrAndLfApart) {
    TestConsole t;
    t.graphics();
    std::string eighty(80, 'x');
    consoleWrite(t.screen(), eighty + "yab");
    EXPECT_EQ(rowText(t.screen(), 1), eighty);
    EXPECT_EQ(rowText(t.screen(), 2), "yab");
    consoleWrite(t.screen(), "\rc");  // back to column 1 of the same row
    EXPECT_EQ(rowText(t.screen(), 2), "cab");
    // The cursor stands in column 2 after the c, so the d lands there on row 3 and leaves column
    // 3.
    consoleWrite(t.screen(), "\nd");  // down a row, in the same column
    EXPECT_EQ(rowText(t.screen(), 3), " d");
    EXPECT_EQ(t.screen().cursorColumn, 3);
}

TEST(Screen, NewLineOnRowTwentyNineScrollsTheTextWindowOnly) {
    TestConsole t;
    t.graphics();
    ScreenState& s = t.screen();
    // One pixel per line, in a colour from 1 to 14 and never 0, so a line that fails to move or to
    // be blanked shows up.
    for (int y = 0; y < frameHeight; ++y) plotPoint(s, static_cast<int16_t>(y % 640), static_cast<int16_t>(y), static_cast<int16_t>(1 + y % 14), CodePlace::plot);
    auto before = t.platform.frame();
    s.cursorRow = 29;
    s.cursorColumn = 7;
    newLine(s);
    auto after = t.platform.frame();
    EXPECT_EQ(s.cursorRow, 29);
    EXPECT_EQ(s.cursorColumn, 1);
    for (int y = 0; y < frameHeight; ++y)
        for (int x = 0; x < frameWidth; ++x) {
            uint8_t expected = y < 448 ? before[(y + 16) * frameWidth + x] : y < 464 ? 0 : before[y * frameWidth + x];
            ASSERT_EQ(after[y * frameWidth + x], expected) << x << "," << y;
        }
}

TEST(Screen, EntryCursorInvertsTheCellAndRestoresItExactly) {
    TestConsole t;
    t.graphics();
    ScreenState& s = t.screen();
    writeText(s, "A");  // cell (1,1) holds a glyph, cell (1,2) is blank
    for (EntryGlyph shape : {EntryGlyph::fullBlock, EntryGlyph::lowerHalfBlock}) {
        for (int column : {1, 2}) {
            s.cursorColumn = static_cast<int16_t>(column);
            auto before = t.platform.frame();
            showEntryCursor(s, shape);
            auto shown = t.platform.frame();
            for (int y = 0; y < 16; ++y)
                for (int x = (column - 1) * 8; x < column * 8; ++x) {
                    bool covered = shape == EntryGlyph::fullBlock || y >= 8;
                    int i = y * frameWidth + x;
                    ASSERT_EQ(shown[i], covered ? before[i] ^ 15 : before[i]);
                }
            hideEntryCursor(s);
            EXPECT_EQ(t.platform.frame(), before);
        }
    }
    // Writing text hides nothing it did not draw: only one glyph at a time.
    showEntryCursor(s, EntryGlyph::fullBlock);
    // Shown without a hide in between, with the cursor still in the blank column 2: a remnant of
    // the first block would spoil the row read below.
    showEntryCursor(s, EntryGlyph::lowerHalfBlock);
    hideEntryCursor(s);
    s.cursorColumn = 2;
    EXPECT_EQ(rowText(s, 1), "A");
}

TEST(Screen, FunctionKeyLineShowsTenFieldsAndSurvivesClears) {
    TestConsole t;
    t.graphics();
    ScreenState& s = t.screen();
    writeText(s, "abc");
    s.keyLineOn = true;
    drawKeyLine(s);
    std::string expected;
    for (int key = 1; key <= 10; ++key) {
        std::string field = std::to_string(key);
        field.resize(8, ' ');
        expected += field;
    }
    // Ten fields of 8 fill the 80 columns, but rowText gives no trailing blanks, so the expected
    // text ends at the 10.
    EXPECT_EQ(rowText(s, 30), expected.substr(0, expected.find_last_not_of(' ') + 1));
    EXPECT_EQ(s.cursorRow, 1);
    EXPECT_EQ(s.cursorColumn, 4);

    clearScreen(s);
    EXPECT_EQ(rowText(s, 1), "");
    EXPECT_EQ(rowText(s, 30).substr(0, 9), "1       2");
    // Clearing the flag erases nothing by itself; the next clear then blanks row 30 as well.
    s.keyLineOn = false;
    clearScreen(s);
    for (uint8_t pixel : t.platform.frame()) ASSERT_EQ(pixel, 0);
    EXPECT_EQ(s.cursorRow, 1);
    EXPECT_EQ(s.cursorColumn, 1);
}

TEST(Screen, RedirectedOutputGoesOutAsBytes) {
    TestConsole t;
    recordStartupScreen(t.screen(), t.platform, false);
    t.graphics();
    writeText(t.screen(), "x2 ?-default=4? ");
    newLine(t.screen());
    writeChar(t.screen(), '\r');
    // The new line and the lone carriage return each go out as a CR LF pair, and nothing is drawn
    // on the screen.
    EXPECT_EQ(t.platform.output, "x2 ?-default=4? \r\n\r\n");
    EXPECT_EQ(t.screen().cursorColumn, 1);
    EXPECT_EQ(rowText(t.screen(), 1), "");
}

}  // namespace
