#pragma once
// A DOM KeyboardEvent in the keyboard's own form, so that the page's keys
// go through the window's PC translation.
#include <optional>
#include <string_view>

#include "platform/keyboard/keyEvent.h"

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

// The press or release itself (scancode, label, modifiers).
KeyEvent keyEventOf(const DomKey& key);
// The text a press types: the key's character, when its `key` is one;
// nothing for named keys (Enter, ArrowUp, Dead, ...). It reads `key.key`,
// which must outlive it.
std::optional<KeyEvent> textEventOf(const DomKey& key);

}  // namespace kalmeron
