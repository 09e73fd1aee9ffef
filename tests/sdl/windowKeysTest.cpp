/*
 * Checks which keys the window keeps for itself as commands and which go on to the program. SDL
 * events built by the press, repeat and release helpers go through routeSdlEvent, which gives back
 * a command or nothing and passes the program's keys to the router. The tests compare three
 * outcomes: the commands collected, the strokes the watcher counted and the keys left in the
 * router's queue. The stroke count is not reset within a test, so an expected number is a running
 * total.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/keyboard/pcKeyboard.h"
#include "sdlEvents.h"

using namespace kalmeron;

namespace {

using Commands = std::vector<WindowCommand>;
constexpr auto fullScreen = WindowCommand::toggleFullScreen;
constexpr auto saveScreen = WindowCommand::saveScreen;

// The keyboard as the window feeds it, with a watcher that counts the
// strokes it is shown and lets every one pass.
class WindowKeysTest : public ::testing::Test {
protected:
    WindowKeysTest() { router.setWatcher(watcher); }

    void feed(const SDL_Event& event) {
        if (auto command = routeSdlEvent(keyboard, event, router)) commands.push_back(*command);
    }
    void press(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod = 0) { feed(keyEvent(SDL_KEYDOWN, scancode, sym, mod)); }
    void repeat(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod = 0) {
        feed(keyEvent(SDL_KEYDOWN, scancode, sym, mod, true));
    }
    void release(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod = 0) { feed(keyEvent(SDL_KEYUP, scancode, sym, mod)); }

    // Pops until the queue is empty, so a second call returns only the keys typed since the first.
    std::vector<PcKey> queued() {
        std::vector<PcKey> keys;
        while (auto key = router.queue().pop()) keys.push_back(*key);
        return keys;
    }

    Commands commands;
    int strokesSeen = 0;
    KeyWatcher watcher = [this](const KeyStroke&) {
        ++strokesSeen;
        return false;
    };
    KeyRouter router;
    PcKeyboard keyboard;
};

// The window keeps an Enter from its first press to its release. The held repeat gives no further
// command, so the two expected ones come from the main Enter and the keypad's. No Alt press
// precedes the keypad's Enter: the KMOD_RALT flag in the event is enough.
TEST_F(WindowKeysTest, AltEnterIsTheWindowsWholeWayThrough) {
    press(SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT);
    EXPECT_EQ(strokesSeen, 1);  // Alt alone is the program's, as always
    press(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
    repeat(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
    release(SDL_SCANCODE_LALT, SDLK_LALT, 0);
    EXPECT_EQ(strokesSeen, 2);
    // Alt let go first: the Enter's release is still the window's.
    release(SDL_SCANCODE_RETURN, SDLK_RETURN, 0);
    press(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_RALT | KMOD_NUM);
    release(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_RALT | KMOD_NUM);
    EXPECT_EQ(commands, (Commands{fullScreen, fullScreen}));
    EXPECT_EQ(strokesSeen, 2);
    EXPECT_TRUE(queued().empty());

    // Enter without Alt types as before.
    press(SDL_SCANCODE_RETURN, SDLK_RETURN, 0);
    release(SDL_SCANCODE_RETURN, SDLK_RETURN, 0);
    EXPECT_EQ(queued(), std::vector<PcKey>{PcKey::character(13)});
    // Two from Alt's press and release above, two from this Enter's.
    EXPECT_EQ(strokesSeen, 4);
    EXPECT_EQ(commands.size(), 2u);
}

// Who owns a held key is settled at its first press: Enter went down without Alt, so neither its
// repeat nor its release under Alt becomes a command. The four strokes are Enter, Alt, the repeat
// and the release.
TEST_F(WindowKeysTest, EnterHeldBeforeAltStaysTheProgramsKey) {
    press(SDL_SCANCODE_RETURN, SDLK_RETURN, 0);
    press(SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT);
    repeat(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
    release(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(strokesSeen, 4);
}

TEST_F(WindowKeysTest, PrintScreenWithAnyModifierSavesAndTypesNothing) {
    press(SDL_SCANCODE_A, SDLK_a);
    release(SDL_SCANCODE_A, SDLK_a);
    // Characters come as text events apart from the key events: A's press, release and text
    // together queue a single 'a'.
    feed(textEvent("a"));
    press(SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN);
    feed(textEvent("x"));  // whatever an input method makes of it
    release(SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN);
    // With Alt the keycode is SDLK_SYSREQ while the scancode stays the same, and the key must
    // still save.
    press(SDL_SCANCODE_PRINTSCREEN, SDLK_SYSREQ, KMOD_LALT);
    release(SDL_SCANCODE_PRINTSCREEN, SDLK_SYSREQ, KMOD_LALT);
    press(SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, KMOD_LCTRL | KMOD_LSHIFT);
    release(SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, KMOD_LCTRL | KMOD_LSHIFT);
    EXPECT_EQ(commands, (Commands{saveScreen, saveScreen, saveScreen}));
    EXPECT_EQ(strokesSeen, 2);
    EXPECT_EQ(queued(), std::vector<PcKey>{PcKey::character('a')});
}

TEST_F(WindowKeysTest, CtrlQEndsTheRunInTheDesktopsWindowOnly) {
    // A second keyboard with the quit key on. It shares the fixture's router, so strokes and keys
    // from both keyboards land in the same count and queue.
    PcKeyboard desktop{/*quitKey=*/true};
    auto feedDesktop = [&](const SDL_Event& event) {
        if (auto command = routeSdlEvent(desktop, event, router)) commands.push_back(*command);
    };
    feedDesktop(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL));
    feedDesktop(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_Q, SDLK_q, KMOD_LCTRL));
    feedDesktop(keyEvent(SDL_KEYUP, SDL_SCANCODE_Q, SDLK_q, KMOD_LCTRL));
    // Q as the layout has it (AZERTY), or at its US place without Latin letters.
    feedDesktop(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_q, KMOD_RCTRL));
    feedDesktop(keyEvent(SDL_KEYUP, SDL_SCANCODE_A, SDLK_q, KMOD_RCTRL));
    feedDesktop(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_Q, 0x439, KMOD_LCTRL));
    feedDesktop(keyEvent(SDL_KEYUP, SDL_SCANCODE_Q, 0x439, KMOD_LCTRL));
    EXPECT_EQ(commands, (Commands{WindowCommand::quit, WindowCommand::quit, WindowCommand::quit}));
    EXPECT_EQ(strokesSeen, 1);  // Ctrl alone, as always
    EXPECT_TRUE(queued().empty());

    // Ctrl+Alt+Q is not the quit key; on the page Ctrl+Q is the program's.
    commands.clear();
    feedDesktop(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_Q, SDLK_q, KMOD_LCTRL | KMOD_LALT));
    press(SDL_SCANCODE_Q, SDLK_q, KMOD_LCTRL);
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(strokesSeen, 3);
    std::vector<PcKey> keys = queued();
    // back() on an empty vector is undefined, hence the ASSERT. Only the last key is compared:
    // Ctrl+Q gives 17, Q being the 17th letter, and whatever Ctrl+Alt+Q queued before it is left
    // open.
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys.back(), PcKey::character(17));
}

}  // namespace
