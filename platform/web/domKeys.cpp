/*
 * Turns a key as the browser reports it, a DomKey, into the program's own KeyEvent. keyEventOf
 * describes the physical key: its scancode comes from the DOM code, its modifier bits from the
 * DomKey's flags, and its label from the character the key gave and, for the digit row, from the
 * scancode. textEventOf looks at the character alone and gives a text event only when there is one
 * to type. Neither keeps any state or depends on the other, so one DomKey may go through both.
 */
#include "platform/web/domKeys.h"

#include "platform/keyboard/typedText.h"

namespace kalmeron {

namespace {

// The DOM's names of the physical keys, by USB usage.
struct CodeName {
    const char* code;
    uint16_t scancode;
};
// Searched from the front with an exact, case-sensitive match. Letters, digits and F1 to F12 are
// missing because scancodeOf works those out by arithmetic.
constexpr CodeName codeNames[] = {
    {"Enter", usbKey::enter}, {"Escape", usbKey::escape}, {"Backspace", usbKey::backspace},
    {"Tab", usbKey::tab}, {"Space", usbKey::space}, {"Minus", usbKey::minus},
    {"Equal", usbKey::equals}, {"BracketLeft", usbKey::leftBracket},
    {"BracketRight", usbKey::rightBracket}, {"Backslash", usbKey::backslash},
    {"IntlHash", usbKey::nonUsHash}, {"Semicolon", usbKey::semicolon},
    {"Quote", usbKey::apostrophe}, {"Backquote", usbKey::grave}, {"Comma", usbKey::comma},
    {"Period", usbKey::period}, {"Slash", usbKey::slash}, {"CapsLock", usbKey::capsLock},
    {"PrintScreen", usbKey::printScreen}, {"ScrollLock", usbKey::scrollLock},
    {"Pause", usbKey::pause}, {"Insert", usbKey::insert}, {"Home", usbKey::home},
    {"PageUp", usbKey::pageUp}, {"Delete", usbKey::del}, {"End", usbKey::end},
    {"PageDown", usbKey::pageDown}, {"ArrowRight", usbKey::right}, {"ArrowLeft", usbKey::left},
    {"ArrowDown", usbKey::down}, {"ArrowUp", usbKey::up}, {"NumLock", usbKey::numLock},
    {"NumpadDivide", usbKey::keypadDivide}, {"NumpadMultiply", usbKey::keypadMultiply},
    {"NumpadSubtract", usbKey::keypadMinus}, {"NumpadAdd", usbKey::keypadPlus},
    {"NumpadEnter", usbKey::keypadEnter}, {"Numpad1", usbKey::keypad1}, {"Numpad2", usbKey::keypad2},
    {"Numpad3", usbKey::keypad3}, {"Numpad4", usbKey::keypad4}, {"Numpad5", usbKey::keypad5},
    {"Numpad6", usbKey::keypad6}, {"Numpad7", usbKey::keypad7}, {"Numpad8", usbKey::keypad8},
    {"Numpad9", usbKey::keypad9}, {"Numpad0", usbKey::keypad0}, {"NumpadDecimal", usbKey::keypadPeriod},
    {"IntlBackslash", usbKey::nonUsBackslash}, {"ControlLeft", usbKey::leftCtrl},
    {"ShiftLeft", usbKey::leftShift}, {"AltLeft", usbKey::leftAlt}, {"MetaLeft", usbKey::leftGui},
    {"ControlRight", usbKey::rightCtrl}, {"ShiftRight", usbKey::rightShift}, {"AltRight", usbKey::rightAlt},
    {"MetaRight", usbKey::rightGui}, {"ContextMenu", usbKey::application},
};

uint16_t scancodeOf(std::string_view code) {
    // KeyA..KeyZ, Digit1..Digit9, Digit0 and F1..F12 run in order in both namings.
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
        return uint16_t(usbKey::a + (code[3] - 'A'));
    // Zero is taken apart because its scancode follows that of nine: "Digit3" gives digit1 + 2,
    // while "Digit0" gives digit0.
    if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9')
        return code[5] == '0' ? usbKey::digit0 : uint16_t(usbKey::digit1 + (code[5] - '1'));
    if (code.size() >= 2 && code.size() <= 3 && code[0] == 'F') {
        int n = 0;
        // A character that is no digit drives n so far below zero that later digits cannot bring
        // it back. "F12" goes 1, then 12, and gives f1 + 11; "F13" fails the range test and falls
        // through to the table.
        for (char c : code.substr(1)) n = c >= '0' && c <= '9' ? n * 10 + (c - '0') : -1000;
        if (n >= 1 && n <= 12) return uint16_t(usbKey::f1 + (n - 1));
    }
    for (const CodeName& name : codeNames)
        if (code == name.code) return name.scancode;
    return usbKey::unknown;
}

// The one code point `key` holds, or 0 when it names a key ("Enter") or is empty.
char32_t onlyCodePoint(std::string_view key) {
    std::u32string codePoints = codePointsOf(key);
    // The count is tested first, so key[0] is read only once a code point was found.
    return codePoints.size() == 1 && utf8Length(uint8_t(key[0])) == key.size() ? codePoints[0] : 0;
}

uint16_t heldOf(const DomKey& key) {
    uint16_t held = 0;
    if (key.leftShift) held |= keyHeld::leftShift;
    if (key.rightShift) held |= keyHeld::rightShift;
    if (key.leftCtrl) held |= keyHeld::leftCtrl;
    if (key.rightCtrl) held |= keyHeld::rightCtrl;
    if (key.leftAlt) held |= keyHeld::leftAlt;
    if (key.rightAlt) held |= keyHeld::rightAlt;
    if (key.altGraph) held |= keyHeld::altGraph;
    if (key.numLock) held |= keyHeld::numLock;
    if (key.capsLock) held |= keyHeld::capsLock;
    return held;
}

}  // namespace

KeyEvent keyEventOf(const DomKey& key) {
    KeyEvent event;
    event.kind = key.release ? KeyEvent::Kind::release : KeyEvent::Kind::press;
    event.scancode = scancodeOf(key.code);
    event.held = heldOf(key);
    // The key's label is what it shows unshifted: the letter in lower case,
    // the digit for the digit row; named keys and the keypad have none.
    char32_t c = onlyCodePoint(key.key);
    // The letter comes from the character, not the position: a key at KeyQ that types "A" keeps
    // the scancode of q and gets the label 'a'.
    if (event.scancode >= usbKey::a && event.scancode <= usbKey::z && c >= 'A' && c <= 'Z') c += 'a' - 'A';
    // Here the position decides: Digit1 with Shift may report "!", yet its label is '1'. The range
    // test relies on digit0 coming last.
    if (event.scancode >= usbKey::digit1 && event.scancode <= usbKey::digit0)
        c = event.scancode == usbKey::digit0 ? '0' : char32_t('1' + (event.scancode - usbKey::digit1));
    bool keypad = event.scancode >= usbKey::keypadDivide && event.scancode <= usbKey::keypadPeriod;
    // The 0 that onlyCodePoint returns for "Enter" fails the test for 32, so the label stays 0; a
    // space, exactly 32, passes.
    event.label = c >= 32 && c != 127 && !keypad ? c : 0;
    return event;
}

std::optional<KeyEvent> textEventOf(const DomKey& key) {
    // Named keys count as 0 and so are turned away together with control characters.
    if (key.release || onlyCodePoint(key.key) < 32) return std::nullopt;
    KeyEvent event;
    event.kind = KeyEvent::Kind::text;
    // The string goes through unchanged, so capitals stay capitals, unlike in the label.
    event.text = key.key;
    return event;
}

}  // namespace kalmeron
