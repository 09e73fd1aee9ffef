#include "platform/keyboard/pcKeyboard.h"

#include "platform/keyboard/typedText.h"

namespace kalmeron {

namespace {

struct Held {
    bool ctrl = false, alt = false, shift = false;
    bool rightAltOnly = false;  // Alt from the right key alone: plain Alt or AltGr, unknown yet
    bool numLock = false;
};

Held heldOf(uint16_t mod) {
    Held held;
    bool altGr = mod & keyHeld::altGraph;
    held.ctrl = mod & keyHeld::ctrl;
    held.shift = mod & keyHeld::shift;
    held.alt = (mod & keyHeld::leftAlt) || ((mod & keyHeld::rightAlt) && !altGr);
    held.rightAltOnly = held.alt && !(mod & keyHeld::leftAlt) && !held.ctrl;
    held.numLock = mod & keyHeld::numLock;
    return held;
}

bool isPauseKey(const KeyEvent& key) { return key.scancode == usbKey::pause; }

// Shift inverts NumLock on the keypad, as on the PC.
bool keypadMoves(const Held& held) { return held.numLock == held.shift; }

// The character a key shows without modifiers, as the layout labels it.
char32_t plainCharOf(const KeyEvent& key) { return key.label < 32 || key.label == 127 ? 0 : key.label; }

// The letter a key stands for: the layout's, or its US position where the
// layout has no Latin letters at all.
char letterOf(const KeyEvent& key) {
    char32_t c = plainCharOf(key);
    if (c >= 'a' && c <= 'z') return char(c);
    if (c >= 128 && key.scancode >= usbKey::a && key.scancode <= usbKey::z)
        return char('a' + (key.scancode - usbKey::a));
    return 0;
}

constexpr const char* qwertyRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
constexpr uint8_t qwertyRowScans[] = {scanCode::altQ, scanCode::altA, scanCode::altZ};

std::optional<PcKey> altCodeOf(const KeyEvent& key) {
    if (char letter = letterOf(key)) {
        for (int row = 0; row < 3; ++row)
            for (int i = 0; qwertyRows[row][i]; ++i)
                if (qwertyRows[row][i] == letter) return PcKey::scan(uint8_t(qwertyRowScans[row] + i));
    }
    // The digit row keeps its place on every layout; USB numbers it 1..9, 0.
    if (key.scancode >= usbKey::digit1 && key.scancode <= usbKey::digit0)
        return PcKey::scan(uint8_t(scanCode::alt1 + (key.scancode - usbKey::digit1)));
    if (key.scancode == usbKey::minus) return PcKey::scan(scanCode::altMinus);
    if (key.scancode == usbKey::equals) return PcKey::scan(scanCode::altEquals);
    return std::nullopt;
}

std::optional<PcKey> ctrlCodeOf(const KeyEvent& key) {
    if (char letter = letterOf(key)) return PcKey::character(uint8_t(letter - 'a' + 1));
    char32_t c = plainCharOf(key);
    if (key.scancode == usbKey::digit2) return PcKey::scan(scanCode::ctrl2);
    if (key.scancode == usbKey::digit6) return PcKey::character(30);
    if (key.scancode == usbKey::minus || c == '-') return PcKey::character(31);
    if (key.scancode == usbKey::backslash || c == '\\') return PcKey::character(28);
    if (key.scancode == usbKey::rightBracket || c == ']') return PcKey::character(29);
    if (key.scancode == usbKey::leftBracket || c == '[') return PcKey::character(27);
    return std::nullopt;
}

std::optional<PcKey> functionKeyOf(const KeyEvent& key, const Held& held) {
    int n = -1;
    if (key.scancode >= usbKey::f1 && key.scancode <= usbKey::f12) n = key.scancode - usbKey::f1;
    if (n < 0) return std::nullopt;
    struct Bank { uint8_t first, f11; };
    Bank bank = held.alt ? Bank{scanCode::altF1, scanCode::altF11}
              : held.ctrl ? Bank{scanCode::ctrlF1, scanCode::ctrlF11}
              : held.shift ? Bank{scanCode::shiftF1, scanCode::shiftF11}
                           : Bank{scanCode::f1, scanCode::f11};
    return PcKey::scan(uint8_t(n < 10 ? bank.first + n : bank.f11 + (n - 10)));
}

// PC codes that no name in pcKey.h covers.
constexpr uint8_t ctrlCentre = 0x8F, ctrlTab = 0x94;

// The cursor block and the keypad keys that double as it: plain, Ctrl, Alt.
struct MoveKey {
    uint16_t grey, keypad;  // usbKey::unknown: there is none
    uint8_t plain, ctrl, alt;  // 0: the combination yields nothing
};
constexpr MoveKey moveKeys[] = {
    {usbKey::home, usbKey::keypad7, scanCode::home, scanCode::ctrlHome, scanCode::altHome},
    {usbKey::up, usbKey::keypad8, scanCode::up, scanCode::ctrlUp, scanCode::altUp},
    {usbKey::pageUp, usbKey::keypad9, scanCode::pageUp, scanCode::ctrlPageUp, scanCode::altPageUp},
    {usbKey::left, usbKey::keypad4, scanCode::left, scanCode::ctrlLeft, scanCode::altLeft},
    {usbKey::unknown, usbKey::keypad5, scanCode::centre, ctrlCentre, 0},
    {usbKey::right, usbKey::keypad6, scanCode::right, scanCode::ctrlRight, scanCode::altRight},
    {usbKey::end, usbKey::keypad1, scanCode::end, scanCode::ctrlEnd, scanCode::altEnd},
    {usbKey::down, usbKey::keypad2, scanCode::down, scanCode::ctrlDown, scanCode::altDown},
    {usbKey::pageDown, usbKey::keypad3, scanCode::pageDown, scanCode::ctrlPageDown, scanCode::altPageDown},
    {usbKey::insert, usbKey::keypad0, scanCode::insert, scanCode::ctrlInsert, scanCode::altInsert},
    {usbKey::del, usbKey::keypadPeriod, scanCode::del, scanCode::ctrlDelete, scanCode::altDelete},
};

const MoveKey* moveKeyOf(const KeyEvent& key, const Held& held) {
    for (const MoveKey& move : moveKeys) {
        if (key.scancode == move.grey && move.grey != usbKey::unknown) return &move;
        if (key.scancode == move.keypad && keypadMoves(held)) return &move;
    }
    return nullptr;
}

std::optional<PcKey> moveCodeOf(const MoveKey& move, const Held& held) {
    uint8_t code = held.alt ? move.alt : held.ctrl ? move.ctrl : move.plain;
    if (code == 0) return std::nullopt;
    return PcKey::scan(code);
}

// What one press does on its own, and what becomes of the text that may follow it.
struct Press {
    std::optional<PcKey> key;
    bool typesText = false;
    bool altOrAltGr = false;  // right Alt alone: the text, if any, decides
};

Press translate(const KeyEvent& key, const Held& held) {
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
    case usbKey::enter:
    case usbKey::keypadEnter:
        if (!held.alt) press.key = PcKey::character(held.ctrl ? 10 : 13);
        return press;
    case usbKey::backspace:
        if (!held.alt) press.key = PcKey::character(held.ctrl ? 127 : 8);
        return press;
    case usbKey::tab:
        if (held.alt) return press;
        press.key = held.ctrl ? PcKey::scan(ctrlTab) : held.shift ? PcKey::scan(scanCode::shiftTab) : PcKey::character(9);
        return press;
    case usbKey::escape:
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

KeyStroke strokeOf(const KeyEvent& key) {
    Held held = heldOf(key.held);
    KeyStroke stroke;
    stroke.release = key.kind == KeyEvent::Kind::release;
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
    case usbKey::scrollLock: stroke.key = PhysicalKey::scrollLock; break;
    case usbKey::numLock: stroke.key = PhysicalKey::numLock; break;
    case usbKey::insert: stroke.key = PhysicalKey::insert; break;
    case usbKey::keypad0:
        if (keypadMoves(held)) stroke.key = PhysicalKey::insert;
        break;
    case usbKey::capsLock: stroke.key = PhysicalKey::capsLock; break;
    case usbKey::leftCtrl:
    case usbKey::rightCtrl: stroke.key = PhysicalKey::ctrl; break;
    case usbKey::leftShift:
    case usbKey::rightShift: stroke.key = PhysicalKey::shift; break;
    case usbKey::leftAlt:
    case usbKey::rightAlt: stroke.key = PhysicalKey::alt; break;  // AltGr is the right Alt key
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

KeyboardOutput PcKeyboard::handle(const KeyEvent& event) {
    KeyboardOutput out;
    switch (event.kind) {
    case KeyEvent::Kind::press: {
        flushPendingAlt(out.inputs);
        if (windowKeys_.take(event, out.command)) {
            takeText_ = false;
            return out;
        }
        Held held = heldOf(event.held);
        Press press = translate(event, held);
        KeyStroke stroke = strokeOf(event);
        if (!press.altOrAltGr) stroke.pcKey = press.key;
        out.inputs.emplace_back(stroke);
        // As if the press passes; pressSwallowed undoes it when it does not.
        takeText_ = false;
        if (press.altOrAltGr)
            pendingAlt_ = PendingAlt{press.key, plainCharOf(event)};
        else if (!press.key)
            takeText_ = press.typesText;
        return out;
    }
    case KeyEvent::Kind::release: {
        flushPendingAlt(out.inputs);
        // Text can come without a press of its own (keys without a scancode,
        // input methods); it types unless Ctrl or Alt is still held.
        Held held = heldOf(event.held);
        takeText_ = !held.ctrl && !held.alt;
        if (windowKeys_.take(event, out.command)) return out;
        out.inputs.emplace_back(strokeOf(event));
        return out;
    }
    case KeyEvent::Kind::text: {
        if (pendingAlt_) {
            // The key's own character means the right Alt key is plain Alt;
            // anything else is what AltGr typed.
            std::u32string typed = codePointsOf(event.text);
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
        for (uint8_t code : cp437FromUtf8(event.text)) out.inputs.emplace_back(PcKey::character(code));
        return out;
    }
    }
    return out;
}

std::optional<WindowCommand> routeKeyEvent(PcKeyboard& keyboard, const KeyEvent& event, KeyRouter& router) {
    KeyboardOutput out = keyboard.handle(event);
    if (router.route(out.inputs)) keyboard.pressSwallowed();
    return out.command;
}

}  // namespace kalmeron
