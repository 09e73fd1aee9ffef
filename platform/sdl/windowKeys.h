#pragma once
// The keys that belong to the window rather than to the program: Alt+Enter
// (full screen) and Print Screen (save the screen). The program never sees
// any stroke of them: neither the press, nor its repeats, nor its release,
// even when the modifier is let go first.
#include <SDL_events.h>

#include <bitset>
#include <optional>

namespace kalmeron {

enum class WindowCommand { toggleFullScreen, saveScreen };

class WindowKeys {
public:
    // For SDL_KEYDOWN and SDL_KEYUP. True when the event is the window's;
    // `command` is then set for a fresh press and left empty otherwise.
    bool take(const SDL_KeyboardEvent& event, std::optional<WindowCommand>& command);

private:
    std::bitset<SDL_NUM_SCANCODES> held_;  // presses taken whose release is still to come
};

}  // namespace kalmeron
