#include "platform/keyboard/terminalKeys.h"

#include <algorithm>
#include <optional>

#include "platform/keyboard/typedText.h"

namespace kalmeron {

namespace {

constexpr uint8_t escape = 27, enter = 13, lineFeed = 10, backspace = 8, del = 127, bell = 7;
constexpr uint8_t cancel = 0x18, substitute = 0x1A;  // end a sequence, and are taken with it

// The key a cursor sequence names: its final byte, its first number (for
// ESC [ n ~), and whether Ctrl was held (the xterm modifier 5).
std::optional<PcKey> cursorKey(uint8_t final, int number, bool ctrl) {
    using namespace scanCode;
    auto pick = [ctrl](uint8_t plain, uint8_t withCtrl) { return PcKey::scan(ctrl ? withCtrl : plain); };
    switch (final) {
    case 'A': return pick(up, ctrlUp);
    case 'B': return pick(down, ctrlDown);
    case 'C': return pick(right, ctrlRight);
    case 'D': return pick(left, ctrlLeft);
    case 'H': return pick(home, ctrlHome);
    case 'F': return pick(end, ctrlEnd);
    case '~':
        switch (number) {
        case 1: case 7: return pick(home, ctrlHome);
        case 2: return pick(insert, ctrlInsert);
        case 3: return pick(scanCode::del, ctrlDelete);
        case 4: case 8: return pick(end, ctrlEnd);
        case 5: return pick(pageUp, ctrlPageUp);
        case 6: return pick(pageDown, ctrlPageDown);
        }
    }
    return std::nullopt;
}

// The key a whole sequence stands for: keys have plain numbers alone as
// parameters. A private marker (? < = >, as in answers and mouse reports),
// a sub-parameter or an intermediate byte make it no key.
std::optional<PcKey> sequenceKey(const std::string& parameters, uint8_t final) {
    int numbers[2] = {0, 0};
    size_t count = 0;
    for (char c : parameters) {
        if (c == ';') {
            ++count;
        } else if (c >= '0' && c <= '9') {
            if (count < 2) numbers[count] = std::min(numbers[count] * 10 + (c - '0'), 1000);
        } else {
            return std::nullopt;
        }
    }
    // xterm's modifiers: 1 + (Shift 1, Alt 2, Ctrl 4).
    bool ctrl = count == 1 && numbers[1] >= 1 && ((numbers[1] - 1) & 4);
    return cursorKey(final, numbers[0], ctrl);
}

}  // namespace

bool TerminalKeys::introduces(uint8_t afterEscape) {
    switch (afterEscape) {
    case '[': case 'O':  // CSI, and SS3 (the keypad's form of the cursor keys)
        mode_ = Mode::sequence;
        sequence_.clear();
        singleShift_ = afterEscape == 'O';
        return true;
    case ']': case 'P': case '_': case '^': case 'X':  // OSC, DCS, APC, PM, SOS: strings up to ST
        mode_ = Mode::string;
        stringLength_ = 0;
        return true;
    }
    return false;
}

void TerminalKeys::takeSequenceByte(uint8_t byte, size_t& i, std::vector<PcKey>& keys) {
    if (byte >= 0x20 && byte <= 0x3F) {  // parameters, then intermediates
        if (sequence_.size() == sequenceLimit) {
            mode_ = Mode::text;  // given up: this byte is typed
            return;
        }
        sequence_.push_back(char(byte));
        ++i;
        return;
    }
    mode_ = Mode::text;
    if (byte >= 0x40 && byte <= 0x7E) {  // the final byte
        ++i;
        if (!singleShift_ && sequence_.empty() && (byte == 'M' || byte == '[')) {
            // Raw bytes follow: the classic mouse report's button, column
            // and row, or the letter of a Linux console function key.
            rawBytesLeft_ = byte == 'M' ? 3 : 1;
            mode_ = Mode::rawBytes;
        } else if (std::optional<PcKey> key = sequenceKey(sequence_, byte)) {
            keys.push_back(*key);
        }
        return;
    }
    // Anything else cuts the sequence short; it is taken afresh (an Esc
    // starts the next sequence), but for the two controls that cancel one.
    if (byte == cancel || byte == substitute) ++i;
}

void TerminalKeys::takeStringByte(uint8_t byte, size_t& i, std::vector<PcKey>& keys) {
    if (mode_ == Mode::stringEscape) {
        if (byte == '\\') {  // ST, its end
            mode_ = Mode::text;
            ++i;
            return;
        }
        // An Esc of another sequence ends the string; this byte follows it.
        mode_ = Mode::text;
        if (introduces(byte)) {
            ++i;
        } else {
            keys.push_back(PcKey::character(escape));
        }
        return;
    }
    if (byte == bell) {
        mode_ = Mode::text;
        ++i;
    } else if (byte == escape) {
        mode_ = Mode::stringEscape;
        ++i;
    } else if (byte < 0x20 || byte == del) {
        // No answer holds another control: it is a key typed after a
        // stray introducer (Enter, Backspace), and is taken afresh.
        mode_ = Mode::text;
        if (byte == cancel || byte == substitute) ++i;
    } else if (stringLength_ == stringLimit) {
        mode_ = Mode::text;  // given up: this byte is typed
    } else {
        ++stringLength_;
        ++i;
    }
}

void TerminalKeys::takeText(std::span<const uint8_t> bytes, size_t& i, std::vector<PcKey>& keys) {
    uint8_t byte = bytes[i];
    if (!pendingText_.empty()) {
        bool fits = pendingText_.size() == 1 ? utf8SecondByteFits(uint8_t(pendingText_[0]), byte)
                                             : (byte & 0xC0) == 0x80;
        if (fits) {
            pendingText_.push_back(char(byte));
            ++i;
            if (pendingText_.size() == utf8Length(uint8_t(pendingText_[0]))) {
                for (uint8_t code : cp437FromUtf8(pendingText_)) keys.push_back(PcKey::character(code));
                pendingText_.clear();
                afterCarriageReturn_ = false;
            }
            return;
        }
        pendingText_.clear();  // cut short or ill-formed: the byte starts afresh
    }
    if (byte >= 0x80) {
        // A lead that starts no well-formed character, or a stray
        // continuation byte, is no character.
        if (utf8Length(byte) > 1) pendingText_.push_back(char(byte));
        ++i;
        return;
    }
    bool carriageReturn = byte == enter;
    if (byte == escape && i + 1 < bytes.size() && introduces(bytes[i + 1])) {
        i += 2;
    } else if (byte == lineFeed) {
        // Enter arrives as LF when the terminal maps CR to NL; a CR LF
        // pair is one line end.
        if (!afterCarriageReturn_) keys.push_back(PcKey::character(enter));
        ++i;
    } else {
        keys.push_back(PcKey::character(byte == del ? backspace : byte));
        ++i;
    }
    afterCarriageReturn_ = carriageReturn;
}

std::vector<PcKey> TerminalKeys::take(std::span<const uint8_t> bytes) {
    std::vector<PcKey> keys;
    size_t i = 0;
    while (i < bytes.size()) {
        uint8_t byte = bytes[i];
        switch (mode_) {
        case Mode::text:
            takeText(bytes, i, keys);
            break;
        case Mode::sequence:
            takeSequenceByte(byte, i, keys);
            break;
        case Mode::string:
        case Mode::stringEscape:
            takeStringByte(byte, i, keys);
            break;
        case Mode::rawBytes:
            if (--rawBytesLeft_ == 0) mode_ = Mode::text;
            ++i;
            break;
        }
    }
    return keys;
}

}  // namespace kalmeron
