// Any bytes from the terminal: decoding must never crash, and the keys must
// not depend on where the reads fall (but after an Esc, which ends a read
// as the Esc key). The first byte picks the cut; the rest is what is typed.
#include "platform/keyboard/terminalKeys.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

using namespace kalmeron;

namespace {

bool same(const std::vector<PcKey>& a, const std::vector<PcKey>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].extended != b[i].extended || a[i].value != b[i].value) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    std::span<const uint8_t> typed(data + 1, size - 1);
    size_t cut = data[0] * typed.size() / 255;

    TerminalKeys whole;
    std::vector<PcKey> once = whole.take(typed);

    TerminalKeys twice;
    std::vector<PcKey> inTwo = twice.take(typed.first(cut));
    for (PcKey key : twice.take(typed.subspan(cut))) inTwo.push_back(key);

    if ((cut == 0 || typed[cut - 1] != 27) && !same(once, inTwo)) {
        std::fprintf(stderr, "%zu keys read whole, %zu cut at %zu\n", once.size(), inTwo.size(), cut);
        std::abort();
    }
    return 0;
}
