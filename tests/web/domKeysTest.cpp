/*
 * Checks that key events as a browser describes them, by code and key name, end up as the right PC
 * keys, strokes or window commands. A Page turns a DomKey into a key event and perhaps a text
 * event, and sends both through a PcKeyboard into a KeyRouter. What comes out is read in three
 * places: the command returned by press, the strokes the watcher recorded and the keys in the
 * queue. A table covers ordinary typing, and two separate tests cover window keys and the Pause
 * key.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/keyboard/pcKeyboard.h"
#include "platform/web/domKeys.h"

using namespace kalmeron;

namespace {

using Keys = std::vector<PcKey>;
constexpr PcKey ch(uint8_t code) { return PcKey::character(code); }
constexpr PcKey ext(uint8_t scan) { return PcKey::scan(scan); }

// The page's key events through the window's translation, as WebPlatform does.
struct Page {
    Page() { router.setWatcher(watcher); }

    std::vector<KeyStroke> strokes;
    // The lambda holds this Page's address: a copied Page would still record into the original's
    // strokes, so use a Page where it was built.
    KeyWatcher watcher = [this](const KeyStroke& stroke) {
        strokes.push_back(stroke);
        return false;
    };
    KeyRouter router;
    PcKeyboard keyboard;

    // Plays a whole keystroke: press, text if there is any, then release. The text is held back
    // when the press was a window command, so that key types nothing. Only the press's command is
    // returned; the release's result is dropped.
    std::optional<WindowCommand> press(DomKey key) {
        std::optional<WindowCommand> command = routeKeyEvent(keyboard, keyEventOf(key), router);
        if (auto text = textEventOf(key); text && !command) routeKeyEvent(keyboard, *text, router);
        key.release = true;
        routeKeyEvent(keyboard, keyEventOf(key), router);
        return command;
    }
    Keys queued() {
        Keys keys;
        while (auto key = router.queue().pop()) keys.push_back(*key);
        return keys;
    }
};

DomKey dom(const char* code, const char* key) { return DomKey{false, code, key}; }
// These helpers take the key by value and set only the flag. The key name does not follow, so a
// case has to give the shifted text itself, as "A" or "!" below.
DomKey withShift(DomKey k) { k.leftShift = true; return k; }
DomKey withCtrl(DomKey k) { k.leftCtrl = true; return k; }
DomKey withAlt(DomKey k) { k.leftAlt = true; return k; }
DomKey withNumLock(DomKey k) { k.numLock = true; return k; }

struct Case {
    const char* name;
    DomKey key;
    Keys expected;
};

// The keypad cases share the code "Numpad4" and differ in key name and Num Lock. In the non-ASCII
// case the two bytes are UTF-8 for U+00E4, which is 0x84 in code page 437.
const Case cases[] = {
    {"digit", dom("Digit4", "4"), {ch('4')}},
    {"letter", dom("KeyA", "a"), {ch('a')}},
    {"Shift+letter types the capital", withShift(dom("KeyA", "A")), {ch('A')}},
    {"Shift+digit types what the layout shows", withShift(dom("Digit1", "!")), {ch('!')}},
    {"minus", dom("Minus", "-"), {ch('-')}},
    {"Enter", dom("Enter", "Enter"), {ch(13)}},
    {"Backspace", dom("Backspace", "Backspace"), {ch(8)}},
    {"Escape", dom("Escape", "Escape"), {ch(27)}},
    {"left arrow", dom("ArrowLeft", "ArrowLeft"), {ext(scanCode::left)}},
    {"Ctrl+left arrow", withCtrl(dom("ArrowLeft", "ArrowLeft")), {ext(scanCode::ctrlLeft)}},
    {"Home", dom("Home", "Home"), {ext(scanCode::home)}},
    {"Delete", dom("Delete", "Delete"), {ext(scanCode::del)}},
    {"keypad 4 without Num Lock moves", dom("Numpad4", "ArrowLeft"), {ext(scanCode::left)}},
    {"keypad 4 with Num Lock types", withNumLock(dom("Numpad4", "4")), {ch('4')}},
    {"Ctrl+C", withCtrl(dom("KeyC", "c")), {ch(3)}},
    {"Alt+Q", withAlt(dom("KeyQ", "q")), {ext(scanCode::altQ)}},
    {"F1", dom("F1", "F1"), {ext(scanCode::f1)}},
    {"F12", dom("F12", "F12"), {ext(scanCode::f12)}},
    {"non-ASCII character in code page 437", dom("Quote", "\xC3\xA4"), {ch(0x84)}},
    {"dead key types nothing", dom("BracketLeft", "Dead"), {}},
};

class DomKeysTest : public ::testing::TestWithParam<Case> {};

TEST_P(DomKeysTest, TypesWhatTheWindowWould) {
    Page page;
    EXPECT_FALSE(page.press(GetParam().key));
    EXPECT_EQ(page.queued(), GetParam().expected);
}

// GoogleTest allows only letters, digits and underscores here, so "Ctrl+C" becomes "Ctrl_C". Names
// must stay unique after that: two cases differing only in punctuation would clash. The cast is
// needed because isalnum is undefined for negative chars.
INSTANTIATE_TEST_SUITE_P(Keys, DomKeysTest, ::testing::ValuesIn(cases), [](const auto& info) {
    std::string name;
    for (char c : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

TEST(DomKeys, WindowKeysAreCommandsAndNeverReachTheProgram) {
    Page page;
    DomKey altEnter = withAlt(dom("Enter", "Enter"));
    EXPECT_EQ(page.press(altEnter), WindowCommand::toggleFullScreen);
    EXPECT_EQ(page.press(dom("PrintScreen", "PrintScreen")), WindowCommand::saveScreen);
    EXPECT_TRUE(page.queued().empty());
    EXPECT_TRUE(page.strokes.empty());  // not even the watcher sees them
}

// A press records two strokes, down and up, so three keys make six and the even indices are the
// downs. Pause alone arrives as Num Lock with ctrl set although the page reported no Ctrl, and
// none of the three keys queues anything.
TEST(DomKeys, PauseKeyIsThePauseAndWithCtrlTheBreak) {
    Page page;
    page.press(dom("Pause", "Pause"));
    page.press(withCtrl(dom("Pause", "Cancel")));
    page.press(withCtrl(dom("ScrollLock", "ScrollLock")));
    ASSERT_EQ(page.strokes.size(), 6u);
    EXPECT_EQ(page.strokes[0].key, PhysicalKey::numLock);  // Ctrl+Num Lock, as a PC sends it
    EXPECT_TRUE(page.strokes[0].ctrl);
    EXPECT_EQ(page.strokes[2].key, PhysicalKey::pause);
    EXPECT_TRUE(page.strokes[2].ctrl);
    EXPECT_EQ(page.strokes[4].key, PhysicalKey::scrollLock);
    EXPECT_TRUE(page.strokes[4].ctrl);
    EXPECT_TRUE(page.queued().empty());
}

}  // namespace
