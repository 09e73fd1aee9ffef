#include "platform/web/domKeys.h"

#include <cstring>

#include "platform/keyboard/utf8.h"

namespace kalmeron {

namespace {

// The DOM's names of the physical keys, by USB usage, which SDL's scancodes are.
struct CodeName {
    const char* code;
    SDL_Scancode scancode;
};
constexpr CodeName codeNames[] = {
    {"Enter", SDL_SCANCODE_RETURN}, {"Escape", SDL_SCANCODE_ESCAPE}, {"Backspace", SDL_SCANCODE_BACKSPACE},
    {"Tab", SDL_SCANCODE_TAB}, {"Space", SDL_SCANCODE_SPACE}, {"Minus", SDL_SCANCODE_MINUS},
    {"Equal", SDL_SCANCODE_EQUALS}, {"BracketLeft", SDL_SCANCODE_LEFTBRACKET},
    {"BracketRight", SDL_SCANCODE_RIGHTBRACKET}, {"Backslash", SDL_SCANCODE_BACKSLASH},
    {"IntlHash", SDL_SCANCODE_NONUSHASH}, {"Semicolon", SDL_SCANCODE_SEMICOLON},
    {"Quote", SDL_SCANCODE_APOSTROPHE}, {"Backquote", SDL_SCANCODE_GRAVE}, {"Comma", SDL_SCANCODE_COMMA},
    {"Period", SDL_SCANCODE_PERIOD}, {"Slash", SDL_SCANCODE_SLASH}, {"CapsLock", SDL_SCANCODE_CAPSLOCK},
    {"PrintScreen", SDL_SCANCODE_PRINTSCREEN}, {"ScrollLock", SDL_SCANCODE_SCROLLLOCK},
    {"Pause", SDL_SCANCODE_PAUSE}, {"Insert", SDL_SCANCODE_INSERT}, {"Home", SDL_SCANCODE_HOME},
    {"PageUp", SDL_SCANCODE_PAGEUP}, {"Delete", SDL_SCANCODE_DELETE}, {"End", SDL_SCANCODE_END},
    {"PageDown", SDL_SCANCODE_PAGEDOWN}, {"ArrowRight", SDL_SCANCODE_RIGHT}, {"ArrowLeft", SDL_SCANCODE_LEFT},
    {"ArrowDown", SDL_SCANCODE_DOWN}, {"ArrowUp", SDL_SCANCODE_UP}, {"NumLock", SDL_SCANCODE_NUMLOCKCLEAR},
    {"NumpadDivide", SDL_SCANCODE_KP_DIVIDE}, {"NumpadMultiply", SDL_SCANCODE_KP_MULTIPLY},
    {"NumpadSubtract", SDL_SCANCODE_KP_MINUS}, {"NumpadAdd", SDL_SCANCODE_KP_PLUS},
    {"NumpadEnter", SDL_SCANCODE_KP_ENTER}, {"Numpad1", SDL_SCANCODE_KP_1}, {"Numpad2", SDL_SCANCODE_KP_2},
    {"Numpad3", SDL_SCANCODE_KP_3}, {"Numpad4", SDL_SCANCODE_KP_4}, {"Numpad5", SDL_SCANCODE_KP_5},
    {"Numpad6", SDL_SCANCODE_KP_6}, {"Numpad7", SDL_SCANCODE_KP_7}, {"Numpad8", SDL_SCANCODE_KP_8},
    {"Numpad9", SDL_SCANCODE_KP_9}, {"Numpad0", SDL_SCANCODE_KP_0}, {"NumpadDecimal", SDL_SCANCODE_KP_PERIOD},
    {"IntlBackslash", SDL_SCANCODE_NONUSBACKSLASH}, {"ControlLeft", SDL_SCANCODE_LCTRL},
    {"ShiftLeft", SDL_SCANCODE_LSHIFT}, {"AltLeft", SDL_SCANCODE_LALT}, {"MetaLeft", SDL_SCANCODE_LGUI},
    {"ControlRight", SDL_SCANCODE_RCTRL}, {"ShiftRight", SDL_SCANCODE_RSHIFT}, {"AltRight", SDL_SCANCODE_RALT},
    {"MetaRight", SDL_SCANCODE_RGUI}, {"ContextMenu", SDL_SCANCODE_APPLICATION},
};

SDL_Scancode scancodeOf(std::string_view code) {
    // KeyA..KeyZ, Digit1..Digit9, Digit0 and F1..F12 run in order in both namings.
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
        return SDL_Scancode(SDL_SCANCODE_A + (code[3] - 'A'));
    if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9')
        return code[5] == '0' ? SDL_SCANCODE_0 : SDL_Scancode(SDL_SCANCODE_1 + (code[5] - '1'));
    if (code.size() >= 2 && code.size() <= 3 && code[0] == 'F') {
        int n = 0;
        for (char c : code.substr(1)) n = c >= '0' && c <= '9' ? n * 10 + (c - '0') : -1000;
        if (n >= 1 && n <= 12) return SDL_Scancode(SDL_SCANCODE_F1 + (n - 1));
    }
    for (const CodeName& name : codeNames)
        if (code == name.code) return name.scancode;
    return SDL_SCANCODE_UNKNOWN;
}

// The one code point `key` holds, or 0 when it names a key ("Enter") or is empty.
char32_t onlyCodePoint(std::string_view key) {
    std::u32string codePoints = codePointsOf(key);
    return codePoints.size() == 1 && utf8Length(uint8_t(key[0])) == key.size() ? codePoints[0] : 0;
}

Uint16 modifiersOf(const DomKey& key) {
    Uint16 mod = 0;
    if (key.leftShift) mod |= KMOD_LSHIFT;
    if (key.rightShift) mod |= KMOD_RSHIFT;
    if (key.leftCtrl) mod |= KMOD_LCTRL;
    if (key.rightCtrl) mod |= KMOD_RCTRL;
    if (key.leftAlt) mod |= KMOD_LALT;
    if (key.rightAlt) mod |= KMOD_RALT;
    if (key.altGraph) mod |= KMOD_MODE;
    if (key.numLock) mod |= KMOD_NUM;
    if (key.capsLock) mod |= KMOD_CAPS;
    return mod;
}

}  // namespace

SDL_Event sdlKeyEventOf(const DomKey& key) {
    SDL_Event event{};
    event.key.type = key.release ? SDL_KEYUP : SDL_KEYDOWN;
    event.key.state = key.release ? SDL_RELEASED : SDL_PRESSED;
    SDL_Keysym& sym = event.key.keysym;
    sym.scancode = scancodeOf(key.code);
    sym.mod = modifiersOf(key);
    // SDL names a character key by what it shows unshifted: the letter in
    // lower case, the digit for the digit row.
    char32_t c = onlyCodePoint(key.key);
    if (sym.scancode >= SDL_SCANCODE_A && sym.scancode <= SDL_SCANCODE_Z && c >= 'A' && c <= 'Z') c += 'a' - 'A';
    if (sym.scancode >= SDL_SCANCODE_1 && sym.scancode <= SDL_SCANCODE_0)
        c = sym.scancode == SDL_SCANCODE_0 ? '0' : char32_t('1' + (sym.scancode - SDL_SCANCODE_1));
    bool keypad = sym.scancode >= SDL_SCANCODE_KP_DIVIDE && sym.scancode <= SDL_SCANCODE_KP_PERIOD;
    sym.sym = c >= 32 && c != 127 && !keypad ? SDL_Keycode(c) : SDL_Keycode(SDL_SCANCODE_TO_KEYCODE(sym.scancode));
    return event;
}

std::optional<SDL_Event> sdlTextEventOf(const DomKey& key) {
    if (key.release || onlyCodePoint(key.key) < 32 || key.key.size() >= SDL_TEXTINPUTEVENT_TEXT_SIZE)
        return std::nullopt;
    SDL_Event event{};
    event.text.type = SDL_TEXTINPUT;
    std::memcpy(event.text.text, key.key.data(), key.key.size());
    return event;
}

}  // namespace kalmeron
