#include "platform/keyboard/terminalKeys.h"

#include <algorithm>
#include <optional>

#include "platform/keyboard/cp437Text.h"
#include "platform/keyboard/utf8.h"

namespace kalmeron {

namespace {

constexpr uint8_t escape = 27, enter = 13, lineFeed = 10, backspace = 8, del = 127;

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

}  // namespace

void TerminalKeys::takeSequence(std::span<const uint8_t> bytes, size_t& i, std::vector<PcKey>& keys) {
    // bytes[i] is ESC and bytes[i + 1] is '[' or 'O': parameters (digits
    // and semicolons) up to a final byte. Sequences of keys the PC has no
    // counterpart for are dropped whole rather than typed as text.
    size_t j = i + 2;
    int numbers[2] = {0, 0};
    int count = 0;
    while (j < bytes.size() && ((bytes[j] >= '0' && bytes[j] <= '9') || bytes[j] == ';')) {
        if (bytes[j] == ';') {
            count = std::min(count + 1, 1);
        } else if (numbers[count] < 1000) {
            numbers[count] = numbers[count] * 10 + (bytes[j] - '0');
        }
        ++j;
    }
    if (j >= bytes.size()) {  // cut off: nothing a key can be made of
        i = bytes.size();
        return;
    }
    // xterm's modifiers: 1 + (Shift 1, Alt 2, Ctrl 4).
    bool ctrl = count == 1 && numbers[1] >= 1 && ((numbers[1] - 1) & 4);
    if (std::optional<PcKey> key = cursorKey(bytes[j], numbers[0], ctrl)) keys.push_back(*key);
    i = j + 1;
}

std::vector<PcKey> TerminalKeys::take(std::span<const uint8_t> bytes) {
    std::vector<PcKey> keys;
    size_t i = 0;
    while (i < bytes.size()) {
        uint8_t byte = bytes[i];
        if (!pendingText_.empty()) {
            if ((byte & 0xC0) == 0x80) {
                pendingText_.push_back(char(byte));
                ++i;
                if (pendingText_.size() == utf8Length(uint8_t(pendingText_[0]))) {
                    for (uint8_t code : cp437FromUtf8(pendingText_)) keys.push_back(PcKey::character(code));
                    pendingText_.clear();
                    afterCarriageReturn_ = false;
                }
                continue;
            }
            pendingText_.clear();  // cut short: the byte starts afresh
        }
        if (byte >= 0x80) {
            if (utf8Length(byte) > 1) pendingText_.push_back(char(byte));
            ++i;  // a stray continuation byte is no character
            continue;
        }
        bool carriageReturn = byte == enter;
        if (byte == escape && i + 1 < bytes.size() && (bytes[i + 1] == '[' || bytes[i + 1] == 'O')) {
            takeSequence(bytes, i, keys);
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
    return keys;
}

}  // namespace kalmeron
