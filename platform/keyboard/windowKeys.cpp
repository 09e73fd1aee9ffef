#include "platform/keyboard/windowKeys.h"

namespace kalmeron {

namespace {

// Q as the layout labels it, or at its US place where the layout has no
// Latin letters.
bool isQ(const KeyEvent& key) { return key.label == 'q' || (key.label >= 128 && key.scancode == usbKey::q); }

std::optional<WindowCommand> commandOf(const KeyEvent& key, bool quitKey) {
    if (quitKey && isQ(key) && (key.held & keyHeld::ctrl) && !(key.held & (keyHeld::alt | keyHeld::altGraph)))
        return WindowCommand::quit;
    bool enter = key.scancode == usbKey::enter || key.scancode == usbKey::keypadEnter;
    if (enter && (key.held & keyHeld::alt)) return WindowCommand::toggleFullScreen;
    // With Alt held, the same key is SysRq on a PC keyboard.
    if (key.scancode == usbKey::printScreen || key.scancode == usbKey::sysReq) return WindowCommand::saveScreen;
    return std::nullopt;
}

}  // namespace

bool WindowKeys::take(const KeyEvent& event, std::optional<WindowCommand>& command) {
    command.reset();
    size_t scancode = event.scancode;
    if (scancode >= held_.size()) return false;
    if (event.kind == KeyEvent::Kind::release) {
        bool taken = held_[scancode];
        held_[scancode] = false;
        return taken;
    }
    if (event.kind != KeyEvent::Kind::press) return false;
    // A key already held when Alt went down stays the program's, repeats included.
    if (event.repeat) return held_[scancode];
    std::optional<WindowCommand> found = commandOf(event, quitKey_);
    held_[scancode] = found.has_value();
    command = found;
    return found.has_value();
}

}  // namespace kalmeron
