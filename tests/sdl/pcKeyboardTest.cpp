/*
 * Feeds made-up SDL events through routeSdlEvent and checks the two things that come out: the
 * PcKey codes left in the router's queue and the KeyStroke records shown to a watcher. Two tables
 * drive the tests of single presses, one for the codes and one for the strokes. The fixture tests
 * after them send sequences, where the order of press, text and release decides what is typed. The
 * last two tests check the conversion from Unicode to code page 437 on its own, with no keyboard.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/keyboard/typedText.h"
#include "platform/keyboard/pcKeyboard.h"
#include "sdlEvents.h"

using namespace kalmeron;

namespace {

// The left-hand keys stand in for either side in most rows; a row that tests the right one names
// KMOD_RCTRL or KMOD_RSHIFT itself. Right Alt has its own name because it may turn out to be
// AltGr.
constexpr Uint16 lctrl = KMOD_LCTRL, lshift = KMOD_LSHIFT, lalt = KMOD_LALT, ralt = KMOD_RALT, num = KMOD_NUM;

// The keyboard as the window feeds it: through the router, to a watcher
// that records every stroke.
class PcKeyboardTest : public ::testing::Test {
protected:
    // The constructor body runs after all members are built, so the watcher and router declared
    // further down are ready here.
    PcKeyboardTest() { router.setWatcher(watcher); }

    void feed(const SDL_Event& event) { routeSdlEvent(keyboard, event, router); }
    // The modifiers must be given with each event: pressing Alt first does not add it to the calls
    // that follow.
    void press(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod = 0) { feed(keyEvent(SDL_KEYDOWN, scancode, sym, mod)); }
    void release(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod = 0) { feed(keyEvent(SDL_KEYUP, scancode, sym, mod)); }
    // An SDL 2 text event has room for 32 bytes with the closing null, so the strings must stay
    // short; the longest one in these tests takes 9.
    void type(const char* utf8) { feed(textEvent(utf8)); }

    // Empties the queue, oldest key first, so a second call returns only what has arrived since.
    std::vector<PcKey> queued() {
        std::vector<PcKey> keys;
        while (auto key = router.queue().pop()) keys.push_back(*key);
        return keys;
    }

    std::vector<KeyStroke> strokes;
    // What the watcher answers for each stroke; true swallows the press, so that neither its code
    // nor its text reaches the queue.
    bool swallowAll = false;
    // Captures this and so reads swallowAll at each call, which lets a test switch it between two
    // presses.
    KeyWatcher watcher = [this](const KeyStroke& stroke) {
        strokes.push_back(stroke);
        return swallowAll;
    };
    KeyRouter router;
    PcKeyboard keyboard;
};

using Keys = std::vector<PcKey>;
// ch names a key by its character code; ext below names one by its scan code, for presses such as
// the arrows or Alt with a letter that yield no character.
constexpr PcKey ch(uint8_t code) { return PcKey::character(code); }
constexpr PcKey ext(uint8_t scan) { return PcKey::scan(scan); }

// One press and the codes it must queue by itself, before any text event. Position and keysym are
// given apart because either may decide: Ctrl+A on AZERTY has the position of Q but the keysym a
// and yields 1, while on a Cyrillic layout the keysym is no Latin letter and the position of A
// yields the 1.
struct PressCase {
    const char* name;
    SDL_Scancode scancode;
    SDL_Keycode sym;
    // Lock states count as well as held keys: keypad 4 with num yields nothing at the press, but
    // with num and lshift together it is Left, as it is with NumLock off.
    Uint16 mod;
    // Empty when the press must queue nothing; the watcher is still shown the stroke.
    Keys expected;
};

// US layout unless the name says otherwise.
const PressCase pressCases[] = {
    {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, 0, {ch(13)}},
    {"keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, num, {ch(13)}},
    {"Ctrl+Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, lctrl, {ch(10)}},
    {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 0, {ch(8)}},
    {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, 0, {ch(9)}},
    {"Shift+Tab", SDL_SCANCODE_TAB, SDLK_TAB, lshift, {ext(scanCode::shiftTab)}},
    {"Esc", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, {ch(27)}},
    {"Ctrl+A", SDL_SCANCODE_A, SDLK_a, lctrl, {ch(1)}},
    {"Ctrl+Z", SDL_SCANCODE_Z, SDLK_z, KMOD_RCTRL, {ch(26)}},
    {"Ctrl+Shift+C", SDL_SCANCODE_C, SDLK_c, lctrl | lshift, {ch(3)}},
    {"Ctrl+A on AZERTY (the Q position)", SDL_SCANCODE_Q, SDLK_a, lctrl, {ch(1)}},
    {"Ctrl+A on a Cyrillic layout", SDL_SCANCODE_A, 0x0444, lctrl, {ch(1)}},
    {"Ctrl+backslash", SDL_SCANCODE_BACKSLASH, SDLK_BACKSLASH, lctrl, {ch(28)}},
    {"Ctrl+]", SDL_SCANCODE_RIGHTBRACKET, SDLK_RIGHTBRACKET, lctrl, {ch(29)}},
    {"Ctrl+6", SDL_SCANCODE_6, SDLK_6, lctrl, {ch(30)}},
    {"Ctrl+Shift+6", SDL_SCANCODE_6, SDLK_6, lctrl | lshift, {ch(30)}},
    {"Ctrl+minus", SDL_SCANCODE_MINUS, SDLK_MINUS, lctrl, {ch(31)}},
    {"Ctrl+Shift+minus", SDL_SCANCODE_MINUS, SDLK_MINUS, lctrl | lshift, {ch(31)}},
    {"Ctrl+2", SDL_SCANCODE_2, SDLK_2, lctrl, {ext(scanCode::ctrl2)}},
    {"Ctrl+comma yields nothing", SDL_SCANCODE_COMMA, SDLK_COMMA, lctrl, {}},
    {"Home", SDL_SCANCODE_HOME, SDLK_HOME, 0, {ext(scanCode::home)}},
    {"Up", SDL_SCANCODE_UP, SDLK_UP, 0, {ext(scanCode::up)}},
    {"PgUp", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, 0, {ext(scanCode::pageUp)}},
    {"Left", SDL_SCANCODE_LEFT, SDLK_LEFT, 0, {ext(scanCode::left)}},
    {"Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, 0, {ext(scanCode::right)}},
    {"End", SDL_SCANCODE_END, SDLK_END, 0, {ext(scanCode::end)}},
    {"Down", SDL_SCANCODE_DOWN, SDLK_DOWN, 0, {ext(scanCode::down)}},
    {"PgDn", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, 0, {ext(scanCode::pageDown)}},
    {"Insert", SDL_SCANCODE_INSERT, SDLK_INSERT, 0, {ext(scanCode::insert)}},
    {"Delete", SDL_SCANCODE_DELETE, SDLK_DELETE, 0, {ext(scanCode::del)}},
    {"Shift+Left is Left", SDL_SCANCODE_LEFT, SDLK_LEFT, lshift, {ext(scanCode::left)}},
    {"keypad 7, NumLock off", SDL_SCANCODE_KP_7, SDLK_KP_7, 0, {ext(scanCode::home)}},
    {"keypad 3, NumLock off", SDL_SCANCODE_KP_3, SDLK_KP_3, 0, {ext(scanCode::pageDown)}},
    {"keypad 5, NumLock off", SDL_SCANCODE_KP_5, SDLK_KP_5, 0, {ext(scanCode::centre)}},
    {"keypad 0, NumLock off", SDL_SCANCODE_KP_0, SDLK_KP_0, 0, {ext(scanCode::insert)}},
    {"keypad point, NumLock off", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, 0, {ext(scanCode::del)}},
    {"Shift+keypad 4, NumLock on", SDL_SCANCODE_KP_4, SDLK_KP_4, num | lshift, {ext(scanCode::left)}},
    {"keypad 4, NumLock on: the digit comes as text", SDL_SCANCODE_KP_4, SDLK_KP_4, num, {}},
    {"Ctrl+keypad 4, NumLock off", SDL_SCANCODE_KP_4, SDLK_KP_4, lctrl, {ext(scanCode::ctrlLeft)}},
    {"F1", SDL_SCANCODE_F1, SDLK_F1, 0, {ext(scanCode::f1)}},
    {"F10", SDL_SCANCODE_F10, SDLK_F10, 0, {ext(scanCode::f10)}},
    {"F11", SDL_SCANCODE_F11, SDLK_F11, 0, {ext(scanCode::f11)}},
    {"F12", SDL_SCANCODE_F12, SDLK_F12, 0, {ext(scanCode::f12)}},
    {"Shift+F1", SDL_SCANCODE_F1, SDLK_F1, lshift, {ext(scanCode::shiftF1)}},
    {"Shift+F10", SDL_SCANCODE_F10, SDLK_F10, lshift, {ext(scanCode::shiftF10)}},
    {"Shift+F12", SDL_SCANCODE_F12, SDLK_F12, lshift, {ext(scanCode::shiftF12)}},
    {"Ctrl+F1", SDL_SCANCODE_F1, SDLK_F1, lctrl, {ext(scanCode::ctrlF1)}},
    {"Ctrl+F11", SDL_SCANCODE_F11, SDLK_F11, lctrl, {ext(scanCode::ctrlF11)}},
    {"Alt+F10", SDL_SCANCODE_F10, SDLK_F10, lalt, {ext(scanCode::altF10)}},
    {"Alt+F12", SDL_SCANCODE_F12, SDLK_F12, lalt, {ext(scanCode::altF12)}},
    {"Ctrl+Left", SDL_SCANCODE_LEFT, SDLK_LEFT, lctrl, {ext(scanCode::ctrlLeft)}},
    {"Ctrl+Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, lctrl, {ext(scanCode::ctrlRight)}},
    {"Ctrl+End", SDL_SCANCODE_END, SDLK_END, lctrl, {ext(scanCode::ctrlEnd)}},
    {"Ctrl+PgDn", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, lctrl, {ext(scanCode::ctrlPageDown)}},
    {"Ctrl+Home", SDL_SCANCODE_HOME, SDLK_HOME, lctrl, {ext(scanCode::ctrlHome)}},
    {"Ctrl+PgUp", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, lctrl, {ext(scanCode::ctrlPageUp)}},
    {"Ctrl+Up", SDL_SCANCODE_UP, SDLK_UP, lctrl, {ext(scanCode::ctrlUp)}},
    {"Ctrl+Down", SDL_SCANCODE_DOWN, SDLK_DOWN, lctrl, {ext(scanCode::ctrlDown)}},
    {"Ctrl+Insert", SDL_SCANCODE_INSERT, SDLK_INSERT, lctrl, {ext(scanCode::ctrlInsert)}},
    {"Ctrl+Delete", SDL_SCANCODE_DELETE, SDLK_DELETE, lctrl, {ext(scanCode::ctrlDelete)}},
    {"Alt+Q", SDL_SCANCODE_Q, SDLK_q, lalt, {ext(scanCode::altQ)}},
    {"Alt+P", SDL_SCANCODE_P, SDLK_p, lalt, {ext(scanCode::altP)}},
    {"Alt+A", SDL_SCANCODE_A, SDLK_a, lalt, {ext(scanCode::altA)}},
    {"Alt+L", SDL_SCANCODE_L, SDLK_l, lalt, {ext(scanCode::altL)}},
    {"Alt+Z", SDL_SCANCODE_Z, SDLK_z, lalt, {ext(scanCode::altZ)}},
    {"Alt+M", SDL_SCANCODE_M, SDLK_m, lalt, {ext(scanCode::altM)}},
    {"Alt+Shift+G", SDL_SCANCODE_G, SDLK_g, lalt | lshift, {ext(0x22)}},
    {"Alt+1", SDL_SCANCODE_1, SDLK_1, lalt, {ext(scanCode::alt1)}},
    {"Alt+0", SDL_SCANCODE_0, SDLK_0, lalt, {ext(scanCode::alt0)}},
    {"Alt+minus", SDL_SCANCODE_MINUS, SDLK_MINUS, lalt, {ext(scanCode::altMinus)}},
    {"Alt+equals", SDL_SCANCODE_EQUALS, SDLK_EQUALS, lalt, {ext(scanCode::altEquals)}},
    {"Alt+Home", SDL_SCANCODE_HOME, SDLK_HOME, lalt, {ext(scanCode::altHome)}},
    {"Alt+Up", SDL_SCANCODE_UP, SDLK_UP, lalt, {ext(scanCode::altUp)}},
    {"Alt+PgUp", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, lalt, {ext(scanCode::altPageUp)}},
    {"Alt+Left", SDL_SCANCODE_LEFT, SDLK_LEFT, lalt, {ext(scanCode::altLeft)}},
    {"Alt+Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, lalt, {ext(scanCode::altRight)}},
    {"Alt+End", SDL_SCANCODE_END, SDLK_END, lalt, {ext(scanCode::altEnd)}},
    {"Alt+Down", SDL_SCANCODE_DOWN, SDLK_DOWN, lalt, {ext(scanCode::altDown)}},
    {"Alt+PgDn", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, lalt, {ext(scanCode::altPageDown)}},
    {"Alt+Insert", SDL_SCANCODE_INSERT, SDLK_INSERT, lalt, {ext(scanCode::altInsert)}},
    {"Alt+Delete", SDL_SCANCODE_DELETE, SDLK_DELETE, lalt, {ext(scanCode::altDelete)}},
    {"Alt+keypad 5 yields nothing", SDL_SCANCODE_KP_5, SDLK_KP_5, lalt, {}},
    {"Pause yields nothing", SDL_SCANCODE_PAUSE, SDLK_PAUSE, 0, {}},
    {"Ctrl+Pause yields nothing", SDL_SCANCODE_PAUSE, SDLK_PAUSE, lctrl, {}},
    {"Ctrl+ScrollLock yields nothing", SDL_SCANCODE_SCROLLLOCK, SDLK_SCROLLLOCK, lctrl, {}},
    {"Shift yields nothing", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, lshift, {}},
    {"a media key yields nothing", SDL_SCANCODE_AUDIONEXT, SDLK_AUDIONEXT, 0, {}},
    {"Ctrl+a media key yields nothing", SDL_SCANCODE_AUDIOPLAY, SDLK_AUDIOPLAY, lctrl, {}},
};

TEST_F(PcKeyboardTest, EachPressYieldsItsPcKeyAndShowsItToTheWatcher) {
    for (const PressCase& c : pressCases) {
        // Cleared for each row, so that the count below covers this press alone.
        strokes.clear();
        press(c.scancode, c.sym, c.mod);
        EXPECT_EQ(queued(), c.expected) << c.name;
        // Fatal, since strokes[0] is read next. It holds for the rows that queue nothing too: a
        // stroke is shown for each press, whether or not it has a code.
        ASSERT_EQ(strokes.size(), 1u) << c.name;
        EXPECT_FALSE(strokes[0].release) << c.name;
        std::optional<PcKey> shown;
        // The stroke must carry the same code that went into the queue, or no value when the row
        // expects none.
        if (!c.expected.empty()) shown = c.expected.front();
        EXPECT_EQ(strokes[0].pcKey, shown) << c.name;
        // Ends the press before the next row begins, and must not queue a second code.
        release(c.scancode, c.sym, c.mod);
        EXPECT_TRUE(queued().empty()) << c.name << " release";
    }
}

// One key as the watcher must see it, the same for press and release apart from the release flag.
// The Pause rows show that this is not a plain copy of the event: Pause alone is reported as
// numLock with ctrl set although mod is 0, and with Ctrl held it becomes pause.
struct StrokeCase {
    const char* name;
    SDL_Scancode scancode;
    SDL_Keycode sym;
    Uint16 mod;
    // Keys not told apart are other, among them letters, Delete and media keys. NumLock can change
    // the answer: keypad 0 is insert with NumLock off and other with it on.
    PhysicalKey key;
    // These mostly follow mod. KMOD_MODE sets none of them, so AltGr is the alt key with the alt
    // flag false.
    bool ctrl, alt, shift;
};

const StrokeCase strokeCases[] = {
    {"ScrollLock", SDL_SCANCODE_SCROLLLOCK, SDLK_SCROLLLOCK, 0, PhysicalKey::scrollLock, false, false, false},
    {"Ctrl+ScrollLock", SDL_SCANCODE_SCROLLLOCK, SDLK_SCROLLLOCK, KMOD_RCTRL, PhysicalKey::scrollLock, true, false, false},
    {"Pause sends Ctrl+NumLock", SDL_SCANCODE_PAUSE, SDLK_PAUSE, 0, PhysicalKey::numLock, true, false, false},
    {"Alt+Pause", SDL_SCANCODE_PAUSE, SDLK_PAUSE, lalt, PhysicalKey::numLock, true, true, false},
    {"Ctrl+Pause is Break", SDL_SCANCODE_PAUSE, SDLK_PAUSE, lctrl, PhysicalKey::pause, true, false, false},
    {"Ctrl+Break by keysym only", SDL_SCANCODE_UNKNOWN, SDLK_PAUSE, lctrl, PhysicalKey::pause, true, false, false},
    {"Ctrl+NumLock", SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR, lctrl, PhysicalKey::numLock, true, false, false},
    {"Insert", SDL_SCANCODE_INSERT, SDLK_INSERT, 0, PhysicalKey::insert, false, false, false},
    {"keypad 0, NumLock off", SDL_SCANCODE_KP_0, SDLK_KP_0, 0, PhysicalKey::insert, false, false, false},
    {"keypad 0, NumLock on", SDL_SCANCODE_KP_0, SDLK_KP_0, num, PhysicalKey::other, false, false, false},
    {"CapsLock", SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, 0, PhysicalKey::capsLock, false, false, false},
    {"left Ctrl", SDL_SCANCODE_LCTRL, SDLK_LCTRL, lctrl, PhysicalKey::ctrl, true, false, false},
    {"right Ctrl", SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_RCTRL, PhysicalKey::ctrl, true, false, false},
    {"left Shift", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, lshift, PhysicalKey::shift, false, false, true},
    {"right Shift", SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, KMOD_RSHIFT, PhysicalKey::shift, false, false, true},
    {"left Alt", SDL_SCANCODE_LALT, SDLK_LALT, lalt, PhysicalKey::alt, false, true, false},
    {"right Alt", SDL_SCANCODE_RALT, SDLK_RALT, ralt, PhysicalKey::alt, false, true, false},
    {"AltGr is the Alt key but not Alt held", SDL_SCANCODE_RALT, SDLK_MODE, KMOD_MODE, PhysicalKey::alt, false, false, false},
    {"AltGr by its own scancode", SDL_SCANCODE_MODE, SDLK_MODE, KMOD_MODE, PhysicalKey::alt, false, false, false},
    {"a media key with Ctrl", SDL_SCANCODE_AUDIOPLAY, SDLK_AUDIOPLAY, lctrl, PhysicalKey::other, true, false, false},
    {"a letter", SDL_SCANCODE_A, SDLK_a, lshift | KMOD_CAPS, PhysicalKey::other, false, false, true},
    {"Ctrl+Alt+Delete", SDL_SCANCODE_DELETE, SDLK_DELETE, lctrl | lalt, PhysicalKey::other, true, true, false},
};

TEST_F(PcKeyboardTest, StrokesTellThePhysicalKeysApart) {
    for (const StrokeCase& c : strokeCases) {
        // The press goes first, so the release has a press to belong to.
        for (bool isRelease : {false, true}) {
            strokes.clear();
            if (isRelease) {
                release(c.scancode, c.sym, c.mod);
            } else {
                press(c.scancode, c.sym, c.mod);
            }
            // Fatal because s refers to strokes[0]; a failure here ends the whole test, not just
            // the row.
            ASSERT_EQ(strokes.size(), 1u) << c.name;
            const KeyStroke& s = strokes[0];
            std::string what = std::string(c.name) + (isRelease ? " (release)" : " (press)");
            EXPECT_EQ(s.key, c.key) << what;
            EXPECT_EQ(s.release, isRelease) << what;
            EXPECT_EQ(s.ctrl, c.ctrl) << what;
            EXPECT_EQ(s.alt, c.alt) << what;
            EXPECT_EQ(s.shift, c.shift) << what;
            // Only the press may carry a code, even for keys such as Insert that queue one.
            if (isRelease) {
                EXPECT_FALSE(s.pcKey.has_value()) << what;
            }
        }
        // Drops the codes the presses have queued; this test looks at strokes alone.
        queued();
    }
}

TEST_F(PcKeyboardTest, TypedTextArrivesInCodePage437) {
    press(SDL_SCANCODE_A, SDLK_a, lshift);
    type("A");
    press(SDL_SCANCODE_2, SDLK_2, 0);
    type("\xC3\xA9");  // é, from a dead key or a layout
    // KMOD_MODE is not taken as Alt, so this press queues no Alt code and does not hold back the
    // text that follows.
    press(SDL_SCANCODE_E, SDLK_e, KMOD_MODE);
    type("\xE2\x82\xAC");  // € has no code in code page 437: ignored
    press(SDL_SCANCODE_4, SDLK_4, KMOD_MODE);
    type("\xC2\xA3");  // £ through AltGr
    press(SDL_SCANCODE_KP_8, SDLK_KP_8, num);
    type("8");
    press(SDL_SCANCODE_SPACE, SDLK_SPACE, 0);
    type("\xE2\x98\xBA\xE2\x94\x80\xC2\xA0 ");  // several characters in one event: ☺ ─ no-break space, blank
    // Nine characters were sent and eight codes arrive, in the order typed: é is 130, £ is 156, ☺
    // is 1, ─ is 196 and the no-break space is 255, while the euro sign leaves no gap behind.
    EXPECT_EQ(queued(), (Keys{ch('A'), ch(130), ch(156), ch('8'), ch(1), ch(196), ch(255), ch(' ')}));
    // The press that produced the text carries no code of its own.
    for (const KeyStroke& s : strokes) EXPECT_FALSE(s.pcKey.has_value());
}

TEST_F(PcKeyboardTest, TextOfASwallowedPressIsDroppedToo) {
    swallowAll = true;
    press(SDL_SCANCODE_X, SDLK_x);
    type("x");
    release(SDL_SCANCODE_X, SDLK_x);
    // Enter queues its 13 at the press and needs no text, so this shows that a swallowed press
    // loses its direct code as well.
    press(SDL_SCANCODE_RETURN, SDLK_RETURN);
    // Right Alt alone leaves its key open until what follows: not when swallowed.
    press(SDL_SCANCODE_Q, SDLK_q, ralt);
    type("q");
    EXPECT_TRUE(queued().empty());
    swallowAll = false;
    // The earlier swallowing must not linger: this press is let through, and so its text is typed.
    press(SDL_SCANCODE_Y, SDLK_y);
    type("y");
    EXPECT_EQ(queued(), (Keys{ch('y')}));
    // Presses of X, Enter, Q and Y and the release of X: the watcher sees swallowed strokes too.
    EXPECT_EQ(strokes.size(), 5u);
}

TEST_F(PcKeyboardTest, TextSentAlongWithCtrlOrAltIsNotTyped) {
    press(SDL_SCANCODE_Q, SDLK_q, lalt);
    type("q");  // X11 sends the letter with Alt
    // The comma has no code with Alt or with Ctrl, so a text event let through by mistake would
    // show up as a stray comma in the queue.
    press(SDL_SCANCODE_COMMA, SDLK_COMMA, lalt);
    type(",");
    press(SDL_SCANCODE_COMMA, SDLK_COMMA, lctrl);
    type(",");
    press(SDL_SCANCODE_A, SDLK_a, lctrl);
    type("a");
    // Only the codes of the two presses that have one remain; none of the four text events adds
    // anything.
    EXPECT_EQ(queued(), (Keys{ext(scanCode::altQ), ch(1)}));
}

TEST_F(PcKeyboardTest, TextWithoutAPressOfItsOwnTypesUnlessCtrlOrAltIsHeld) {
    // Keys SDL has no scancode for send text alone, after the last release.
    press(SDL_SCANCODE_LALT, SDLK_LALT, lalt);
    // Queues the Alt code at once, and the text after it is dropped because it belongs to this
    // press.
    press(SDL_SCANCODE_EQUALS, SDLK_EQUALS, lalt);
    type("=");
    release(SDL_SCANCODE_EQUALS, SDLK_EQUALS, lalt);
    // The release has just ended the press of the equals key, so this text belongs to no key, and
    // only the held Alt decides.
    type("\xC3\xA9");  // with Alt still held: not typed
    // The modifier state is 0 because Alt is up once this event has happened; the same text sent
    // after it is typed as 130.
    release(SDL_SCANCODE_LALT, SDLK_LALT, 0);
    type("\xC3\xA9");
    EXPECT_EQ(queued(), (Keys{ext(scanCode::altEquals), ch(130)}));
}

TEST_F(PcKeyboardTest, RightAltIsAltGrOnlyWhenItTypesSomethingElse) {
    // A layout that reports AltGr as the right Alt: the text is the character.
    press(SDL_SCANCODE_Q, SDLK_q, ralt);
    // The press alone leaves the choice open. The text differs from the keysym q, so the key
    // counts as AltGr: the @ is typed and no Alt+Q is queued.
    type("@");
    // A layout where right Alt is plain Alt: the text is the key's own letter.
    press(SDL_SCANCODE_Q, SDLK_q, ralt);
    // Here the text equals the keysym, so the result is the Alt+Q code, and the q itself is not
    // typed.
    type("q");
    // No text at all: the release settles it.
    press(SDL_SCANCODE_M, SDLK_m, ralt);
    // Without this release the Alt+M would still be waiting for a text event that never comes.
    release(SDL_SCANCODE_M, SDLK_m, ralt);
    // ...and so does the next press, before its own key.
    press(SDL_SCANCODE_1, SDLK_1, ralt);
    // The waiting Alt+1 must be queued before Enter's 13, or the two keys would arrive in the
    // wrong order.
    press(SDL_SCANCODE_RETURN, SDLK_RETURN);
    EXPECT_EQ(queued(), (Keys{ch('@'), ext(scanCode::altQ), ext(scanCode::altM), ext(scanCode::alt1), ch(13)}));
    // The first stroke reports Alt as held even though its press went on to type the @.
    EXPECT_TRUE(strokes[0].alt);
}

TEST_F(PcKeyboardTest, RepeatsAreFreshPresses) {
    SDL_Event repeat = keyEvent(SDL_KEYDOWN, SDL_SCANCODE_LEFT, SDLK_LEFT, 0);
    // SDL marks the events of a key held down with a nonzero repeat. Each one must queue its code
    // and show a stroke again, with no release in between.
    repeat.key.repeat = 1;
    feed(repeat);
    feed(repeat);
    EXPECT_EQ(queued(), (Keys{ext(scanCode::left), ext(scanCode::left)}));
    EXPECT_EQ(strokes.size(), 2u);
}

TEST_F(PcKeyboardTest, WorksWithoutAWatcherAndIgnoresOtherEvents) {
    // An empty function stands for no watcher. The press below must then reach the queue as if a
    // watcher had let it pass.
    router.setWatcher({});
    press(SDL_SCANCODE_F1, SDLK_F1);
    // Set again before the mouse event, so that the empty strokes at the end prove the watcher was
    // not called for it. F1 is missing there because it was pressed while no watcher was set.
    router.setWatcher(watcher);
    SDL_Event motion;
    // SDL_Event is a union; zeroing all of it gives the fields this test does not set a definite
    // value.
    std::memset(&motion, 0, sizeof motion);
    motion.type = SDL_MOUSEMOTION;
    feed(motion);
    EXPECT_EQ(queued(), (Keys{ext(scanCode::f1)}));
    EXPECT_TRUE(strokes.empty());
}

TEST(Cp437FromUtf8, KeepsWhatCodePage437ShowsAndSkipsTheRest) {
    EXPECT_EQ(cp437FromUtf8("Az~"), (std::vector<uint8_t>{'A', 'z', '~'}));
    EXPECT_EQ(cp437FromUtf8("\xC3\x87\xC3\xBF\xE2\x8C\x82\xCE\xB1\xE2\x96\xA0"),
              (std::vector<uint8_t>{128, 152, 127, 224, 254}));  // Ç ÿ ⌂ α ■
    // The literal is split before the b because a hex escape takes every hex digit that follows,
    // so \x80b would be read as one escape. Neither the three-byte nor the four-byte character has
    // a code, and the b after them must survive.
    EXPECT_EQ(cp437FromUtf8("\xE4\xB8\xAD\xF0\x9F\x98\x80" "b"), (std::vector<uint8_t>{'b'}));  // 中 😀 b
    // Broken sequences lose only themselves.
    EXPECT_EQ(cp437FromUtf8("\xFF" "a\xC3" "b\xE2\x82"), (std::vector<uint8_t>{'a', 'b'}));
    // Neither control character has a code. Code 127 does exist, but it belongs to the ⌂ checked
    // above, not to U+007F.
    EXPECT_FALSE(cp437FromUnicode(0).has_value());
    EXPECT_FALSE(cp437FromUnicode(0x7F).has_value());
}

TEST(Cp437FromUnicode, EveryCodeExceptNulHasExactlyOneCharacter) {
    // Scans the BMP: each code 1..255 must be reached, and by one character only.
    int hits[256] = {};
    // Counts how many characters lead to each code; characters without one are passed over.
    for (char32_t cp = 0; cp < 0x10000; ++cp)
        if (auto code = cp437FromUnicode(cp)) ++hits[*code];
    // Code 0 is never handed out, in line with U+0000 giving no value.
    EXPECT_EQ(hits[0], 0);
    // A count of 0 would mean a code that no character in the scanned range can type, and a count
    // of 2 that two characters fall on the same code.
    for (int code = 1; code < 256; ++code) EXPECT_EQ(hits[code], 1) << "code " << code;
}

}  // namespace
