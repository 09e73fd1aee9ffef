#pragma once
// What is typed into the terminal the program was started from, as the PC
// keys it stands for: characters in code page 437 (the terminal sends
// UTF-8), and the cursor block's escape sequences as the extended keys the
// window's cursor keys give. Ctrl+C never comes this way: the terminal turns
// it into the interrupt signal.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/pcKey.h"

namespace kalmeron {

class TerminalKeys {
public:
    // The keys of one read of the terminal, in order. A character split
    // between two reads is completed by the next one.
    std::vector<PcKey> take(std::span<const uint8_t> bytes);

private:
    void takeSequence(std::span<const uint8_t> bytes, size_t& i, std::vector<PcKey>& keys);

    std::string pendingText_;  // the start of a UTF-8 character
    bool afterCarriageReturn_ = false;
};

}  // namespace kalmeron
