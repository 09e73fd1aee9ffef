#pragma once
// SDL2 keyboard events turned into what a PC keyboard and its BIOS deliver:
// strokes for the keyboard watcher, and character codes of code page 437 or
// extended keys (PC scan codes) for the keyboard queue.
#include <SDL_events.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/KeyQueue.h"
#include "platform/PcKey.h"
#include "platform/Platform.h"
#include "platform/sdl/windowKeys.h"

// The code page 437 code that shows `codePoint`, if there is one (0 never is).
std::optional<uint8_t> cp437FromUnicode(char32_t codePoint);
// Typed text in code page 437; characters it cannot show are left out.
std::vector<uint8_t> cp437FromUtf8(std::string_view text);

// The watcher's view of one SDL key press or release (no pcKey yet).
KeyStroke strokeOf(const SDL_KeyboardEvent& event);

// Runs on the platform thread only. Typed characters come from SDL_TEXTINPUT,
// so the keyboard layout applies; everything else is read from the key events.
class PcKeyboard {
public:
    // Feeds one SDL event (SDL_KEYDOWN incl. repeats, SDL_KEYUP, SDL_TEXTINPUT;
    // others ignored). Every press and release becomes a KeyStroke shown to
    // `watcher` first (true = swallowed; an empty watcher swallows nothing);
    // what a press yields and is not swallowed is pushed to `queue`. The
    // window's own keys are taken before all that: their command is returned
    // and nothing of them, text included, reaches the watcher or the queue.
    std::optional<WindowCommand> handle(const SDL_Event& event, const KeyWatcher& watcher, KeyQueue& queue);

private:
    // A press with only the right Alt key held: Alt+key on a layout where that
    // key is plain Alt, typing where it is AltGr. The text that follows it, if
    // any, decides.
    struct PendingAlt {
        std::optional<PcKey> altKey;  // what Alt+key yields, if anything
        char32_t plainChar;  // what the key shows without modifiers
    };

    void flushPendingAlt(KeyQueue& queue);

    WindowKeys windowKeys_;
    bool takeText_ = true;  // the text that arrives now is typed
    std::optional<PendingAlt> pendingAlt_;
};
