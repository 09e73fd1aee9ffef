#pragma once
// Key events (the window's, the page's) turned into what a PC keyboard and
// its BIOS deliver: strokes for the keyboard watcher, and character codes of
// code page 437 or extended keys (PC scan codes) for the keyboard queue. It
// only translates: KeyRouter shows them to the watcher and queues them.
#include <bitset>
#include <optional>
#include <vector>

#include "platform/keyRouter.h"
#include "platform/pcKey.h"
#include "platform/keyboard/keyEvent.h"

namespace kalmeron {

// The keys that belong to the window rather than to the program: Alt+Enter
// (full screen), Print Screen (save the screen) and, in the desktop's
// window, Ctrl+Q (end the run, as the close button does). The program never sees
// any stroke of them: neither the press, nor its repeats, nor its release,
// even when the modifier is let go first.
enum class WindowCommand { toggleFullScreen, saveScreen, quit };

class WindowKeys {
public:
    // `quitKey`: Ctrl+Q is the window's too. The desktop's quit key, so that
    // a keyboard without Break can end every run; not on a web page, where
    // the browser has keys of its own.
    explicit WindowKeys(bool quitKey = false) : quitKey_(quitKey) {}

    // For presses and releases. True when the event is the window's;
    // `command` is then set for a fresh press and left empty otherwise.
    bool take(const KeyEvent& event, std::optional<WindowCommand>& command);

private:
    bool quitKey_;
    std::bitset<usbKey::count> held_;  // presses taken whose release is still to come
};

// The watcher's view of one key press or release (no pcKey yet).
KeyStroke strokeOf(const KeyEvent& key);

// What one key event makes of the keyboard.
struct KeyboardOutput {
    std::optional<WindowCommand> command;  // one of the window's own keys
    std::vector<KeyboardInput> inputs;     // for the router, in the order made
};

// Runs on the platform thread only. Typed characters come from the text
// events, so the keyboard layout applies; everything else is read from the
// presses and releases.
class PcKeyboard {
public:
    // `quitKey`: Ctrl+Q is one of the window's keys (WindowKeys).
    explicit PcKeyboard(bool quitKey = false) : windowKeys_(quitKey) {}

    // Takes one key event (a press, repeats included, a release, or text).
    // Every press and release becomes a KeyStroke,
    // carrying what a press yields; typed text becomes keys alone. The
    // window's own keys are taken before all that: their command is returned
    // and nothing of them, text included, is handed on.
    KeyboardOutput handle(const KeyEvent& event);
    // The watcher swallowed the press just handled: the text it would type
    // and an Alt key it left open go with it.
    void pressSwallowed();

private:
    // A press with only the right Alt key held: Alt+key on a layout where that
    // key is plain Alt, typing where it is AltGr. The text that follows it, if
    // any, decides.
    struct PendingAlt {
        std::optional<PcKey> altKey;  // what Alt+key yields, if anything
        char32_t plainChar;  // what the key shows without modifiers
    };

    void flushPendingAlt(std::vector<KeyboardInput>& inputs);

    WindowKeys windowKeys_;
    bool takeText_ = true;  // the text that arrives now is typed
    std::optional<PendingAlt> pendingAlt_;
};

// One key event through `keyboard` to `router`, the verdict on its press told
// back; returns the window command it is, if any. On the platform thread.
std::optional<WindowCommand> routeKeyEvent(PcKeyboard& keyboard, const KeyEvent& event, KeyRouter& router);

}  // namespace kalmeron
