#include "platform/keyboard/pcKeyboard.h"

#include "platform/keyboard/cp437Text.h"
#include "platform/keyboard/utf8.h"

namespace kalmeron {

namespace {

struct Held {
    bool ctrl = false, alt = false, shift = false;
    bool rightAltOnly = false;  // Alt from the right key alone: plain Alt or AltGr, unknown yet
    bool numLock = false;
};

Held heldOf(Uint16 mod) {
    Held held;
    bool altGr = mod & KMOD_MODE;
    held.ctrl = mod & KMOD_CTRL;
    held.shift = mod & KMOD_SHIFT;
    held.alt = (mod & KMOD_LALT) || ((mod & KMOD_RALT) && !altGr);
    held.rightAltOnly = held.alt && !(mod & KMOD_LALT) && !held.ctrl;
    held.numLock = mod & KMOD_NUM;
    return held;
}

bool isPauseKey(const SDL_Keysym& key) { return key.scancode == SDL_SCANCODE_PAUSE || key.sym == SDLK_PAUSE; }

// Shift inverts NumLock on the keypad, as on the PC.
bool keypadMoves(const Held& held) { return held.numLock == held.shift; }

// The character a key shows without modifiers, as the layout labels it.
char32_t plainCharOf(const SDL_Keysym& key) {
    if (key.sym & SDLK_SCANCODE_MASK || key.sym < 32 || key.sym == 127) return 0;
    return char32_t(key.sym);
}

// The letter a key stands for: the layout's, or its US position where the
// layout has no Latin letters at all.
char letterOf(const SDL_Keysym& key) {
    char32_t c = plainCharOf(key);
    if (c >= 'a' && c <= 'z') return char(c);
    if (c >= 128 && key.scancode >= SDL_SCANCODE_A && key.scancode <= SDL_SCANCODE_Z)
        return char('a' + (key.scancode - SDL_SCANCODE_A));
    return 0;
}

constexpr const char* qwertyRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
constexpr uint8_t qwertyRowScans[] = {scanCode::altQ, scanCode::altA, scanCode::altZ};

std::optional<PcKey> altCodeOf(const SDL_Keysym& key) {
    if (char letter = letterOf(key)) {
        for (int row = 0; row < 3; ++row)
            for (int i = 0; qwertyRows[row][i]; ++i)
                if (qwertyRows[row][i] == letter) return PcKey::scan(uint8_t(qwertyRowScans[row] + i));
    }
    // The digit row keeps its place on every layout; SDL numbers it 1..9, 0.
    if (key.scancode >= SDL_SCANCODE_1 && key.scancode <= SDL_SCANCODE_0)
        return PcKey::scan(uint8_t(scanCode::alt1 + (key.scancode - SDL_SCANCODE_1)));
    if (key.scancode == SDL_SCANCODE_MINUS) return PcKey::scan(scanCode::altMinus);
    if (key.scancode == SDL_SCANCODE_EQUALS) return PcKey::scan(scanCode::altEquals);
    return std::nullopt;
}

std::optional<PcKey> ctrlCodeOf(const SDL_Keysym& key) {
    if (char letter = letterOf(key)) return PcKey::character(uint8_t(letter - 'a' + 1));
    char32_t c = plainCharOf(key);
    if (key.scancode == SDL_SCANCODE_2) return PcKey::scan(scanCode::ctrl2);
    if (key.scancode == SDL_SCANCODE_6) return PcKey::character(30);
    if (key.scancode == SDL_SCANCODE_MINUS || c == '-') return PcKey::character(31);
    if (key.scancode == SDL_SCANCODE_BACKSLASH || c == '\\') return PcKey::character(28);
    if (key.scancode == SDL_SCANCODE_RIGHTBRACKET || c == ']') return PcKey::character(29);
    if (key.scancode == SDL_SCANCODE_LEFTBRACKET || c == '[') return PcKey::character(27);
    return std::nullopt;
}

std::optional<PcKey> functionKeyOf(const SDL_Keysym& key, const Held& held) {
    int n = -1;
    if (key.scancode >= SDL_SCANCODE_F1 && key.scancode <= SDL_SCANCODE_F12) n = key.scancode - SDL_SCANCODE_F1;
    if (n < 0) return std::nullopt;
    struct Bank { uint8_t first, f11; };
    Bank bank = held.alt ? Bank{scanCode::altF1, scanCode::altF11}
              : held.ctrl ? Bank{scanCode::ctrlF1, scanCode::ctrlF11}
              : held.shift ? Bank{scanCode::shiftF1, scanCode::shiftF11}
                           : Bank{scanCode::f1, scanCode::f11};
    return PcKey::scan(uint8_t(n < 10 ? bank.first + n : bank.f11 + (n - 10)));
}

// PC codes that no name in PcKey.h covers.
constexpr uint8_t ctrlCentre = 0x8F, ctrlTab = 0x94;

// The cursor block and the keypad keys that double as it: plain, Ctrl, Alt.
struct MoveKey {
    SDL_Scancode grey, keypad;
    uint8_t plain, ctrl, alt;  // 0: the combination yields nothing
};
constexpr MoveKey moveKeys[] = {
    {SDL_SCANCODE_HOME, SDL_SCANCODE_KP_7, scanCode::home, scanCode::ctrlHome, scanCode::altHome},
    {SDL_SCANCODE_UP, SDL_SCANCODE_KP_8, scanCode::up, scanCode::ctrlUp, scanCode::altUp},
    {SDL_SCANCODE_PAGEUP, SDL_SCANCODE_KP_9, scanCode::pageUp, scanCode::ctrlPageUp, scanCode::altPageUp},
    {SDL_SCANCODE_LEFT, SDL_SCANCODE_KP_4, scanCode::left, scanCode::ctrlLeft, scanCode::altLeft},
    {SDL_SCANCODE_UNKNOWN, SDL_SCANCODE_KP_5, scanCode::centre, ctrlCentre, 0},
    {SDL_SCANCODE_RIGHT, SDL_SCANCODE_KP_6, scanCode::right, scanCode::ctrlRight, scanCode::altRight},
    {SDL_SCANCODE_END, SDL_SCANCODE_KP_1, scanCode::end, scanCode::ctrlEnd, scanCode::altEnd},
    {SDL_SCANCODE_DOWN, SDL_SCANCODE_KP_2, scanCode::down, scanCode::ctrlDown, scanCode::altDown},
    {SDL_SCANCODE_PAGEDOWN, SDL_SCANCODE_KP_3, scanCode::pageDown, scanCode::ctrlPageDown, scanCode::altPageDown},
    {SDL_SCANCODE_INSERT, SDL_SCANCODE_KP_0, scanCode::insert, scanCode::ctrlInsert, scanCode::altInsert},
    {SDL_SCANCODE_DELETE, SDL_SCANCODE_KP_PERIOD, scanCode::del, scanCode::ctrlDelete, scanCode::altDelete},
};

const MoveKey* moveKeyOf(const SDL_Keysym& key, const Held& held) {
    for (const MoveKey& move : moveKeys) {
        if (key.scancode == move.grey && move.grey != SDL_SCANCODE_UNKNOWN) return &move;
        if (key.scancode == move.keypad && keypadMoves(held)) return &move;
    }
    return nullptr;
}

std::optional<PcKey> moveCodeOf(const MoveKey& move, const Held& held) {
    uint8_t code = held.alt ? move.alt : held.ctrl ? move.ctrl : move.plain;
    if (code == 0) return std::nullopt;
    return PcKey::scan(code);
}

// What one press does on its own, and what becomes of the text SDL may send after it.
struct Press {
    std::optional<PcKey> key;
    bool typesText = false;
    bool altOrAltGr = false;  // right Alt alone: the text, if any, decides
};

Press translate(const SDL_Keysym& key, const Held& held) {
    Press press;
    if (isPauseKey(key)) return press;
    if (auto function = functionKeyOf(key, held)) {
        press.key = function;
        return press;
    }
    if (const MoveKey* move = moveKeyOf(key, held)) {
        press.key = moveCodeOf(*move, held);
        return press;
    }
    switch (key.scancode) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        if (!held.alt) press.key = PcKey::character(held.ctrl ? 10 : 13);
        return press;
    case SDL_SCANCODE_BACKSPACE:
        if (!held.alt) press.key = PcKey::character(held.ctrl ? 127 : 8);
        return press;
    case SDL_SCANCODE_TAB:
        if (held.alt) return press;
        press.key = held.ctrl ? PcKey::scan(ctrlTab) : held.shift ? PcKey::scan(scanCode::shiftTab) : PcKey::character(9);
        return press;
    case SDL_SCANCODE_ESCAPE:
        if (!held.alt) press.key = PcKey::character(27);
        return press;
    default:
        break;
    }
    if (held.alt) {
        press.key = altCodeOf(key);
        press.altOrAltGr = held.rightAltOnly && plainCharOf(key) != 0;
        return press;
    }
    if (held.ctrl) {
        press.key = ctrlCodeOf(key);
        return press;
    }
    press.typesText = true;
    return press;
}

char32_t lowerAscii(char32_t c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

}  // namespace

KeyStroke strokeOf(const SDL_KeyboardEvent& event) {
    const SDL_Keysym& key = event.keysym;
    Held held = heldOf(key.mod);
    KeyStroke stroke;
    stroke.release = event.type == SDL_KEYUP;
    stroke.ctrl = held.ctrl;
    stroke.alt = held.alt;
    stroke.shift = held.shift;
    if (isPauseKey(key)) {
        // An enhanced keyboard's Pause key sends Ctrl+NumLock; with Ctrl it is Break.
        stroke.key = held.ctrl ? PhysicalKey::pause : PhysicalKey::numLock;
        stroke.ctrl = true;
        return stroke;
    }
    switch (key.scancode) {
    case SDL_SCANCODE_SCROLLLOCK: stroke.key = PhysicalKey::scrollLock; break;
    case SDL_SCANCODE_NUMLOCKCLEAR: stroke.key = PhysicalKey::numLock; break;
    case SDL_SCANCODE_INSERT: stroke.key = PhysicalKey::insert; break;
    case SDL_SCANCODE_KP_0:
        if (keypadMoves(held)) stroke.key = PhysicalKey::insert;
        break;
    case SDL_SCANCODE_CAPSLOCK: stroke.key = PhysicalKey::capsLock; break;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: stroke.key = PhysicalKey::ctrl; break;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: stroke.key = PhysicalKey::shift; break;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
    case SDL_SCANCODE_MODE: stroke.key = PhysicalKey::alt; break;  // AltGr is the right Alt key
    default: break;
    }
    return stroke;
}

void PcKeyboard::flushPendingAlt(std::vector<KeyboardInput>& inputs) {
    if (pendingAlt_ && pendingAlt_->altKey) inputs.emplace_back(*pendingAlt_->altKey);
    pendingAlt_.reset();
}

void PcKeyboard::pressSwallowed() {
    takeText_ = false;
    pendingAlt_.reset();
}

KeyboardOutput PcKeyboard::handle(const SDL_Event& event) {
    KeyboardOutput out;
    switch (event.type) {
    case SDL_KEYDOWN: {
        flushPendingAlt(out.inputs);
        if (windowKeys_.take(event.key, out.command)) {
            takeText_ = false;
            return out;
        }
        const SDL_Keysym& key = event.key.keysym;
        Held held = heldOf(key.mod);
        Press press = translate(key, held);
        KeyStroke stroke = strokeOf(event.key);
        if (!press.altOrAltGr) stroke.pcKey = press.key;
        out.inputs.emplace_back(stroke);
        // As if the press passes; pressSwallowed undoes it when it does not.
        takeText_ = false;
        if (press.altOrAltGr)
            pendingAlt_ = PendingAlt{press.key, plainCharOf(key)};
        else if (!press.key)
            takeText_ = press.typesText;
        return out;
    }
    case SDL_KEYUP: {
        flushPendingAlt(out.inputs);
        // Text can come without a press of its own (keys SDL has no scancode
        // for, input methods); it types unless Ctrl or Alt is still held.
        Held held = heldOf(event.key.keysym.mod);
        takeText_ = !held.ctrl && !held.alt;
        if (windowKeys_.take(event.key, out.command)) return out;
        out.inputs.emplace_back(strokeOf(event.key));
        return out;
    }
    case SDL_TEXTINPUT: {
        std::string_view text(event.text.text);
        if (pendingAlt_) {
            // The key's own character means the right Alt key is plain Alt;
            // anything else is what AltGr typed.
            std::u32string typed = codePointsOf(text);
            bool ownChar = typed.size() == 1 && lowerAscii(typed[0]) == lowerAscii(pendingAlt_->plainChar);
            if (ownChar) {
                flushPendingAlt(out.inputs);
                return out;
            }
            pendingAlt_.reset();
            takeText_ = true;
        } else if (!takeText_) {
            return out;
        }
        for (uint8_t code : cp437FromUtf8(text)) out.inputs.emplace_back(PcKey::character(code));
        return out;
    }
    default:
        return out;
    }
}

std::optional<WindowCommand> routeKeyEvent(PcKeyboard& keyboard, const SDL_Event& event, KeyRouter& router) {
    KeyboardOutput out = keyboard.handle(event);
    if (router.route(out.inputs)) keyboard.pressSwallowed();
    return out.command;
}

}  // namespace kalmeron
