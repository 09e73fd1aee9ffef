#pragma once
// SDL keyboard events made by hand, as the window would deliver them, and
// fed to a keyboard as the window feeds them.
#include <SDL_events.h>

#include <cstring>
#include <optional>

#include "platform/keyboard/pcKeyboard.h"
#include "platform/sdl/sdlKeyEvent.h"

namespace kalmeron {

inline SDL_Event keyEvent(Uint32 type, SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod, bool repeat = false) {
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.key.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = sym;
    event.key.keysym.mod = mod;
    return event;
}

inline SDL_Event textEvent(const char* utf8) {
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.text.type = SDL_TEXTINPUT;
    std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
    return event;
}

// One SDL event through the window's adapter and `keyboard` to `router`;
// events that are no key event make nothing.
inline std::optional<WindowCommand> routeSdlEvent(PcKeyboard& keyboard, const SDL_Event& event, KeyRouter& router) {
    std::optional<KeyEvent> key = keyEventOf(event);
    return key ? routeKeyEvent(keyboard, *key, router) : std::nullopt;
}

}  // namespace kalmeron
