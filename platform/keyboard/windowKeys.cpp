#include "platform/keyboard/windowKeys.h"

namespace kalmeron {

namespace {

// Q as the layout labels it, or at its US place where the layout has no
// Latin letters.
bool isQ(const SDL_Keysym& key) {
    return key.sym == SDLK_q || (key.sym >= 128 && !(key.sym & SDLK_SCANCODE_MASK) && key.scancode == SDL_SCANCODE_Q);
}

std::optional<WindowCommand> commandOf(const SDL_Keysym& key, bool quitKey) {
    if (quitKey && isQ(key) && (key.mod & KMOD_CTRL) && !(key.mod & (KMOD_ALT | KMOD_MODE)))
        return WindowCommand::quit;
    bool enter = key.scancode == SDL_SCANCODE_RETURN || key.scancode == SDL_SCANCODE_KP_ENTER;
    if (enter && (key.mod & KMOD_ALT)) return WindowCommand::toggleFullScreen;
    // With Alt held, the same key is SysRq on a PC keyboard.
    if (key.scancode == SDL_SCANCODE_PRINTSCREEN || key.scancode == SDL_SCANCODE_SYSREQ)
        return WindowCommand::saveScreen;
    return std::nullopt;
}

}  // namespace

bool WindowKeys::take(const SDL_KeyboardEvent& event, std::optional<WindowCommand>& command) {
    command.reset();
    auto scancode = static_cast<size_t>(event.keysym.scancode);
    if (scancode >= held_.size()) return false;
    if (event.type == SDL_KEYUP) {
        bool taken = held_[scancode];
        held_[scancode] = false;
        return taken;
    }
    // A key already held when Alt went down stays the program's, repeats included.
    if (event.repeat) return held_[scancode];
    std::optional<WindowCommand> found = commandOf(event.keysym, quitKey_);
    held_[scancode] = found.has_value();
    command = found;
    return found.has_value();
}

}  // namespace kalmeron
