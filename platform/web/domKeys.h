#pragma once
// A DOM KeyboardEvent put in the form of the SDL events it corresponds to,
// so that the page's keys go through the window's own PC translation.
#include <SDL_events.h>

#include <optional>
#include <string_view>

namespace kalmeron {

// What the page tells of one key event. `code` is KeyboardEvent.code, `key`
// its KeyboardEvent.key; `held` says which modifier keys are down.
struct DomKey {
    bool release = false;
    std::string_view code;
    std::string_view key;
    bool leftShift = false, rightShift = false, leftCtrl = false, rightCtrl = false;
    bool leftAlt = false, rightAlt = false, altGraph = false, numLock = false, capsLock = false;
};

// The SDL key event of a press or release (scancode, keycode, modifiers).
SDL_Event sdlKeyEventOf(const DomKey& key);
// The text a press types, as SDL_TEXTINPUT: the key's character, when its
// `key` is one; nothing for named keys (Enter, ArrowUp, Dead, ...).
std::optional<SDL_Event> sdlTextEventOf(const DomKey& key);

}  // namespace kalmeron
