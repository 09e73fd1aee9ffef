#pragma once
// What is typed into the terminal the program was started from, as the PC
// keys it stands for: characters in code page 437 (the terminal sends
// UTF-8), and the cursor block's escape sequences as the extended keys the
// window's cursor keys give. Ctrl+C never comes this way: the terminal turns
// it into the interrupt signal.
//
// The terminal also sends what no key stands for: its answers to queries
// (device attributes, cursor reports, colours), mouse reports, pasted-text
// brackets. These are dropped whole, never typed as their parameters.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/pcKey.h"

namespace kalmeron {

class TerminalKeys {
public:
    // The keys of one read of the terminal, in order. A character or an
    // escape sequence split between reads is completed by the next one; an
    // Esc that ends a read is the Esc key, as a terminal sends a sequence
    // in one piece.
    std::vector<PcKey> take(std::span<const uint8_t> bytes);

    // Past these, a sequence that has not ended is given up and what
    // follows is typed again, so that a stray introducer cannot swallow
    // input for ever: the bytes after ESC [ (no answer or key comes near),
    // and after ESC ], ESC P, ESC _, ESC ^ or ESC X (room for long answers).
    static constexpr size_t sequenceLimit = 64;
    static constexpr size_t stringLimit = 4096;

private:
    enum class Mode { text, sequence, string, stringEscape, rawBytes };

    void takeText(std::span<const uint8_t> bytes, size_t& i, std::vector<PcKey>& keys);
    void takeSequenceByte(uint8_t byte, size_t& i, std::vector<PcKey>& keys);
    void takeStringByte(uint8_t byte, size_t& i, std::vector<PcKey>& keys);
    bool introduces(uint8_t afterEscape);

    Mode mode_ = Mode::text;
    std::string sequence_;  // the parameter and intermediate bytes so far
    bool singleShift_ = false;  // ESC O, not ESC [
    size_t stringLength_ = 0;
    int rawBytesLeft_ = 0;
    std::string pendingText_;  // the start of a UTF-8 character
    bool afterCarriageReturn_ = false;
};

}  // namespace kalmeron
