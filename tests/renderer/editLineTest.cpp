/*
 * Drives the console's line editor with scripted keys on the fake platform and checks the line it
 * returns, the text cursor, the bells and the cells on the screen. A script gathers keys in order,
 * and edit() writes the prompt, adds Enter and queues the keys before it calls editLine, so the
 * editor finds its input waiting. Tests that look at the editor while it still waits leave Enter
 * out: the spent script then surfaces as KeyQueueClosed, and the screen keeps the state of that
 * wait.
 */
#include <gtest/gtest.h>

#include "consoleFixture.h"
#include "console/runTimeError.h"
#include "renderer/entry/editLine.h"

using namespace kalmeron;

namespace {

using namespace scanCode;
// The function keys' scan codes run on from f1, so the fifth key lies four above it.
constexpr uint8_t f5 = f1 + 4;

// Each step appends to the keys and returns the script itself, so a whole key sequence reads as
// one expression in a table row.
struct Script {
    std::vector<PcKey> keys;
    Script& text(std::string_view s) {
        for (char c : s) keys.push_back(key(c));
        return *this;
    }
    Script& press(PcKey k, int times = 1) {
        for (int i = 0; i < times; ++i) keys.push_back(k);
        return *this;
    }
    Script& scan(uint8_t code, int times = 1) { return press(PcKey::scan(code), times); }
    // A control character is its capital letter's place in the alphabet: 'A' gives 1, 'K' gives
    // 11, 'U' gives 21. Pass capitals only; a small letter would come out 32 too high.
    Script& ctrl(char letter) { return press(PcKey::character(static_cast<uint8_t>(letter - 'A' + 1))); }
};

// Types the script at a prompt written at (1,1), then Enter.
std::string edit(TestConsole& t, Script script, std::string_view prompt = "") {
    t.graphics();
    writeText(t.screen(), prompt);
    // The script is a copy, so the Enter added here does not reach the caller's. Without it
    // editLine would run out of keys and throw instead of returning the line.
    script.press(key('\r'));
    t.platform.typeKeys(script.keys);
    return editLine(*t.console);
}

struct Case {
    const char* name;
    Script script;
    std::string line;
    // Counted from 0, so index 0 is column 1 when the prompt is empty.
    int cursor;  // the cursor index at Enter: where the text cursor stands on row 1
};

TEST(EditLine, KeyScripts) {
    // Tab fills up to the next multiple of eight: from index 3 it enters 8 - 3 = 5 blanks, and
    // from index 8, already on a stop, a full 8. Words break at the point as well as at blanks: in
    // "12 ab.cd" word left goes from the end to the c at 6, then to the a at 3. Where a script
    // types a letter after a move, the letter shows the mode: it replaces a character in overwrite
    // mode and shifts the rest in insert mode.
    Case cases[] = {
        {"plain text", Script().text("1.5e3"), "1.5e3", 5},
        {"overwrite after Home", Script().text("abc").scan(home).text("X"), "Xbc", 1},
        {"insert after Home", Script().text("abc").scan(home).scan(insert).text("X"), "Xabc", 1},
        {"Ctrl+R toggles insert too", Script().text("abc").ctrl('K').ctrl('R').text("XY"), "XYabc", 2},
        {"Left leaves insert mode", Script().text("abc").scan(insert).scan(left).text("X"), "abX", 3},
        {"Right leaves insert mode", Script().text("abc").scan(home).scan(insert).scan(right).text("X"), "aXc", 2},
        {"Home leaves insert mode", Script().text("abc").scan(insert).scan(home).text("X").scan(end).scan(left).text("Y"), "XbY", 3},
        {"Backspace keeps insert mode", Script().text("abc").scan(insert).scan(left).scan(insert).press(key(8)).text("X"), "aXc", 2},
        {"Delete keeps insert mode", Script().text("abc").scan(home).scan(insert).scan(del).text("X"), "Xbc", 1},
        {"Right at the end appends a blank", Script().text("ab").scan(right).text("c"), "ab c", 4},
        {"Ctrl+\\ and Ctrl+] move", Script().text("abc").press(key(29), 2).press(key(28)).text("X"), "abX", 3},
        {"Tab at index 3 enters five blanks", Script().text("abc").press(key(9)).text("d"), "abc     d", 9},
        {"Tab at index 8 enters eight", Script().text("12345678").press(key(9)), "12345678        ", 16},
        {"Backspace at index 0 deletes the first", Script().text("abc").scan(home).press(key(8)), "bc", 0},
        {"Backspace in the middle", Script().text("abcd").scan(left).press(key(8)), "abd", 2},
        {"Delete at the end does nothing", Script().text("abc").scan(del), "abc", 3},
        {"Delete in the middle", Script().text("abc").scan(home).scan(del), "bc", 0},
        {"Ctrl+End cuts to the end", Script().text("abcdef").scan(left, 3).scan(ctrlEnd), "abc", 3},
        {"Ctrl+E too", Script().text("abcdef").scan(left, 3).ctrl('E'), "abc", 3},
        {"Esc clears", Script().text("abc").press(key(27)).text("x"), "x", 1},
        {"Ctrl+U clears", Script().text("abc").ctrl('U'), "", 0},
        {"word left", Script().text("12 ab.cd").scan(ctrlLeft), "12 ab.cd", 6},
        {"word left twice", Script().text("12 ab.cd").scan(ctrlLeft, 2), "12 ab.cd", 3},
        {"word left over trailing blanks", Script().text("ab  ").ctrl('B'), "ab  ", 0},
        {"word right", Script().text("12 ab.cd").scan(home).scan(ctrlRight), "12 ab.cd", 3},
        {"word right to the end", Script().text("12 ab").scan(home).ctrl('F').ctrl('F'), "12 ab", 5},
        {"Enter in the middle returns the whole line", Script().text("12345").scan(left, 2), "12345", 3},
        {"Ctrl+J does nothing but leave insert", Script().text("ab").scan(insert).scan(home).press(key(10)).text("X"), "Xb", 1},
        {"control characters are ordinary", Script().ctrl('A').ctrl('D').ctrl('Z').press(key(127)), "\x01\x04\x1a\x7f", 4},
        {"code 253 is swallowed", Script().text("a").press(key(static_cast<char>(253))).text("b"), "ab", 2},
        {"ignored keys", Script().text("a").scan(centre).scan(altLeft).scan(f1).scan(f12).text("b"), "ab", 2},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh console per case, so no insert mode, cursor position or bell count carries over.
        TestConsole t;
        EXPECT_EQ(edit(t, c.script), c.line);
        EXPECT_EQ(t.screen().cursorRow, 1);
        EXPECT_EQ(t.screen().cursorColumn, 1 + c.cursor);
        // Tells the keys that are silently ignored, or have nothing to delete, from those that
        // ring the bell.
        EXPECT_EQ(t.platform.bells, 0);
    }
}

TEST(EditLine, BellKeysChangeNothing) {
    Script script;
    script.text("ab");
    for (uint8_t code : {up, down, pageUp, pageDown, ctrlHome, ctrlPageDown, ctrlPageUp, shiftTab, ctrl2, altA, altM,
                         alt1, altMinus, altEquals, shiftF1, ctrlF10, altF12})
        script.scan(code);
    // These are character codes, not scan codes, so they go through key().
    for (char code : {7, 12, 30, 31}) script.press(key(code));
    TestConsole t;
    EXPECT_EQ(edit(t, script), "ab");
    // One bell per key: 17 scan codes and 4 control characters.
    EXPECT_EQ(t.platform.bells, 21);
}

TEST(EditLine, TheLineHoldsAtMost255Characters) {
    struct Case {
        const char* name;
        Script last;
        // Empty where the last key must be refused with one bell, leaving the final 'a'; otherwise
        // the character that replaces it without a bell.
        std::string tail;
    } cases[] = {
        {"a 256th character", Script().text("x"), ""},
        {"a blank from Right", Script().scan(right), ""},
        {"a blank from Tab", Script().press(key(9)), ""},
        {"overwriting still works when full", Script().scan(left).text("y"), "y"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestConsole t;
        Script script;
        // Fills the line exactly, leaving the cursor at index 255. The next Tab stop is 256, so
        // even Tab asks for just one blank too many.
        script.text(std::string(255, 'a'));
        for (PcKey k : c.last.keys) script.press(k);
        std::string line = edit(t, script);
        EXPECT_EQ(line.size(), 255u);
        EXPECT_EQ(line.substr(254), c.tail.empty() ? "a" : c.tail);
        EXPECT_EQ(t.platform.bells, c.tail.empty() ? 1 : 0);
    }
}

TEST(EditLine, RedrawBlanksCellsNoLongerCoveredAndWraps) {
    TestConsole t;
    // 70 columns of prompt: the line wraps at column 80 onto row 2.
    std::string prompt(68, 'p');
    prompt += "? ";
    Script script;
    // The 16 characters first take 10 cells on row 1 and 6 on row 2. Three deletions and the "!"
    // leave 14, so row 2 needs only 4 cells, and its fifth and sixth would still show "EF" if the
    // redraw did not blank them.
    script.text("0123456789ABCDEF").scan(home).scan(del, 3).scan(end).text("!");
    EXPECT_EQ(edit(t, script, prompt), "3456789ABCDEF!");
    EXPECT_EQ(rowText(t.screen(), 1), prompt + "3456789ABC");
    EXPECT_EQ(rowText(t.screen(), 2), "DEF!");
    // The text cursor stays where Enter left it: just past the line.
    EXPECT_EQ(t.screen().cursorRow, 2);
    EXPECT_EQ(t.screen().cursorColumn, 5);
    EXPECT_EQ(t.screen().entryGlyph, EntryGlyph::none);
}

TEST(EditLine, EnterLeavesTheTextCursorAtTheCursorIndex) {
    TestConsole t;
    EXPECT_EQ(edit(t, Script().text("abcde").scan(left, 2), "? "), "abcde");
    EXPECT_EQ(t.screen().cursorRow, 1);
    // Two columns of prompt, then index 5 - 2 = 3: column 2 + 3 + 1 = 6.
    EXPECT_EQ(t.screen().cursorColumn, 6);
    EXPECT_EQ(rowText(t.screen(), 1), "? abcde");
}

TEST(EditLine, WaitingShowsTheCursorShapeOfTheMode) {
    TestConsole t;
    t.graphics();
    writeText(t.screen(), "? ");
    t.platform.typeText("a");
    EXPECT_THROW(editLine(*t.console), KeyQueueClosed);
    // The scripted user stopped while the line waited: the cell after "a" is
    // shown inverted, a full block in overwrite mode.
    EXPECT_EQ(t.screen().entryGlyph, EntryGlyph::fullBlock);
    // The prompt fills columns 1 and 2 and the "a" column 3, so the cursor waits in column 4. The
    // frame read is the one the platform was shown, so this also checks that the cursor was
    // presented before the wait.
    EXPECT_EQ(cellAt(t.platform.shownFrame, 1, 4), static_cast<char>(219));

    TestConsole u;
    u.graphics();
    u.platform.typeKeys({scanKey(insert)});
    EXPECT_THROW(editLine(*u.console), KeyQueueClosed);
    // Insert mode shows the lower half block, character 220.
    EXPECT_EQ(cellAt(u.platform.shownFrame, 1, 1), static_cast<char>(220));
}

// The shape is read while the editor waits, because Enter would reset it to none. The cursor
// starts between "a" and "b", so that Left, Right and Delete each have a character to act on.
TEST(EditLine, WhichKeysLeaveInsertMode) {
    struct Case {
        uint8_t scan;
        EntryGlyph shape;
    } cases[] = {{left, EntryGlyph::fullBlock},  {right, EntryGlyph::fullBlock},
                 {home, EntryGlyph::fullBlock},  {end, EntryGlyph::fullBlock},
                 {ctrlLeft, EntryGlyph::fullBlock}, {del, EntryGlyph::lowerHalfBlock},
                 {f5, EntryGlyph::lowerHalfBlock}, {up, EntryGlyph::lowerHalfBlock}};
    for (const Case& c : cases) {
        // Cast to int, as a uint8_t would be printed as a character.
        SCOPED_TRACE(static_cast<int>(c.scan));
        TestConsole t;
        t.graphics();
        t.platform.typeKeys({key('a'), key('b'), scanKey(left), scanKey(insert), scanKey(c.scan)});
        EXPECT_THROW(editLine(*t.console), KeyQueueClosed);
        EXPECT_EQ(t.screen().entryGlyph, c.shape);
    }
    // Backspace arrives as a character, not a scan code, so it cannot be a row of the table above.
    TestConsole t;
    t.graphics();
    t.platform.typeKeys({key('a'), scanKey(insert), key(8)});
    EXPECT_THROW(editLine(*t.console), KeyQueueClosed);
    EXPECT_EQ(t.screen().entryGlyph, EntryGlyph::lowerHalfBlock);
}

TEST(EditLine, CtrlTTogglesTheFunctionKeyLine) {
    TestConsole t;
    EXPECT_EQ(edit(t, Script().text("1").ctrl('T').text("2")), "12");
    EXPECT_TRUE(t.screen().keyLineOn);
    // The key numbers stand eight columns apart, at columns 1 and 9 of the bottom row.
    EXPECT_EQ(rowText(t.screen(), 30).substr(0, 10), "1       2 ");
    EXPECT_EQ(rowText(t.screen(), 1), "12");
}

TEST(EditLine, CtrlCGoesToTheEndOfTheLineAndBreaks) {
    TestConsole t;
    t.graphics();
    t.platform.typeKeys({key('1'), key('2'), key('3'), scanKey(home), key(3)});
    EXPECT_THROW(editLine(*t.console), BreakRequest);
    // Home had put the cursor in column 1; column 4, just past "123", shows that it moved to the
    // end before the break was thrown.
    EXPECT_EQ(t.screen().cursorColumn, 4);
    // Line entry must be switched off on the way out by exception too, not only after Enter.
    EXPECT_FALSE(t.screen().lineEntryActive);
}

}  // namespace
