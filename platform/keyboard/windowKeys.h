#pragma once
// The keys that belong to the window rather than to the program: Alt+Enter
// (full screen), Print Screen (save the screen) and, in the desktop's
// window, Ctrl+Q (end the run, as the close button does). The program never sees
// any stroke of them: neither the press, nor its repeats, nor its release,
// even when the modifier is let go first.
#include <bitset>
#include <optional>

#include "platform/keyboard/keyEvent.h"

namespace kalmeron {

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

}  // namespace kalmeron
