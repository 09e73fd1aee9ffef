#pragma once
// One key event as every keyboard here tells it, whatever it comes from:
// the window's (SDL) and the page's (DOM) events are put in this form, so
// that one PC translation serves both.
#include <cstdint>
#include <string_view>

namespace kalmeron {

// Keys by their USB usage (the HID keyboard page), the physical position
// whatever the layout; SDL's scancodes are these numbers, and the DOM's
// KeyboardEvent.code names the same keys. Only the ones named here matter.
namespace usbKey {
constexpr uint16_t unknown = 0;
constexpr uint16_t a = 0x04, q = 0x14, z = 0x1D;  // the letters in order
constexpr uint16_t digit1 = 0x1E, digit2 = 0x1F, digit6 = 0x23, digit0 = 0x27;  // 1..9 then 0
constexpr uint16_t enter = 0x28, escape = 0x29, backspace = 0x2A, tab = 0x2B, space = 0x2C;
constexpr uint16_t minus = 0x2D, equals = 0x2E, leftBracket = 0x2F, rightBracket = 0x30, backslash = 0x31;
constexpr uint16_t nonUsHash = 0x32, semicolon = 0x33, apostrophe = 0x34, grave = 0x35;
constexpr uint16_t comma = 0x36, period = 0x37, slash = 0x38, capsLock = 0x39;
constexpr uint16_t f1 = 0x3A, f12 = 0x45;  // in order
constexpr uint16_t printScreen = 0x46, scrollLock = 0x47, pause = 0x48;
constexpr uint16_t insert = 0x49, home = 0x4A, pageUp = 0x4B, del = 0x4C, end = 0x4D, pageDown = 0x4E;
constexpr uint16_t right = 0x4F, left = 0x50, down = 0x51, up = 0x52, numLock = 0x53;
constexpr uint16_t keypadDivide = 0x54, keypadMultiply = 0x55, keypadMinus = 0x56, keypadPlus = 0x57;
constexpr uint16_t keypadEnter = 0x58, keypad1 = 0x59, keypad2 = 0x5A, keypad3 = 0x5B, keypad4 = 0x5C;
constexpr uint16_t keypad5 = 0x5D, keypad6 = 0x5E, keypad7 = 0x5F, keypad8 = 0x60, keypad9 = 0x61;
constexpr uint16_t keypad0 = 0x62, keypadPeriod = 0x63, nonUsBackslash = 0x64, application = 0x65;
constexpr uint16_t sysReq = 0x9A;
constexpr uint16_t leftCtrl = 0xE0, leftShift = 0xE1, leftAlt = 0xE2, leftGui = 0xE3;
constexpr uint16_t rightCtrl = 0xE4, rightShift = 0xE5, rightAlt = 0xE6, rightGui = 0xE7;
constexpr uint16_t count = 0x100;  // every usage of a key event is below
}  // namespace usbKey

// The modifier keys held and the locks on, as bits of KeyEvent::held.
namespace keyHeld {
constexpr uint16_t leftShift = 1 << 0, rightShift = 1 << 1, leftCtrl = 1 << 2, rightCtrl = 1 << 3;
constexpr uint16_t leftAlt = 1 << 4, rightAlt = 1 << 5;
constexpr uint16_t altGraph = 1 << 6;  // the layout's third level (AltGr), not a key of its own
constexpr uint16_t numLock = 1 << 7, capsLock = 1 << 8;
constexpr uint16_t shift = leftShift | rightShift, ctrl = leftCtrl | rightCtrl, alt = leftAlt | rightAlt;
}  // namespace keyHeld

struct KeyEvent {
    // A key goes down (again, while held, when `repeat`) or up; or text is
    // typed, which may follow a press (the window sends it apart, after the
    // press, and only if the press passes).
    enum class Kind : uint8_t { press, release, text };
    Kind kind = Kind::press;
    bool repeat = false;
    uint16_t scancode = usbKey::unknown;  // the key's USB usage
    // The character the layout shows on the key without modifiers (the
    // letter in lower case, the digit row's digits); 0 for a named key
    // (Enter, the keypad, the arrows) or none.
    char32_t label = 0;
    uint16_t held = 0;  // keyHeld bits, as they are when the event arrives
    std::string_view text;  // Kind::text: the characters, in UTF-8; read during the call only
};

}  // namespace kalmeron
