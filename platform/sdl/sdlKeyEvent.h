#pragma once
// The window's keyboard events in the keyboard's own form.
#include <SDL_events.h>

#include <optional>

#include "platform/keyboard/keyEvent.h"

namespace kalmeron {

// SDL_KEYDOWN (repeats included), SDL_KEYUP and SDL_TEXTINPUT as a key
// event; nothing for any other event. The text is read from `event`, which
// must outlive the result.
std::optional<KeyEvent> keyEventOf(const SDL_Event& event);

}  // namespace kalmeron
