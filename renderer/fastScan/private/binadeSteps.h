#pragma once
// Sum steps while the sum stays positive and inside one binade. There the
// sum is n units of 2^(e-23), and a step adds ln in two roundings (to the
// binary64 grid 2^(e-52), then to the single's) whose result is n plus an
// amount that depends on ln and e alone; so is logSum's quick test, which
// reads the low bits of that same amount. The steps then take integer
// additions, with no chain of conversions through the sum: this is the
// replay's common case on planes that escape a lot, and the replay is the
// scan's serial part.
#include <bit>
#include <cmath>
#include <cstdint>

#include "renderer/fastScan/private/sumStep.h"

namespace kalmeron {

// Runs steps from the first while each leaves the sum inside its binade,
// is under an eighth of the binade's bottom and takes the quick test;
// returns how many it ran, the sum after them in `sum`, exactly as logSum
// gives it.
inline int stepsWithinBinade(float& sum, const SumStep* steps, int count) {
    auto bits = std::bit_cast<uint32_t>(sum);
    uint32_t biased = bits >> 23;  // 0 for +0 and subnormals, 256 up for negatives
    // The quick test's range for s: binades 2^-126 to 2^126.
    if (biased < 1 || biased > quickBinades) return 0;
    const int e = static_cast<int>(biased) - 127;
    const double toGrid = std::ldexp(1.0, 52 - e);  // exact: 2^-74 to 2^178
    int64_t units = (bits & 0x7FFFFF) | 0x800000;
    int k = 0;
    for (; k < count; ++k) {
        double x = steps[k].log.ln * toGrid;  // exact
        // |ln| under 2^(e-3): exponent(ln) - exponent(s) is at most -4, so
        // the quick test's allowance is 2^0 + 8 units.
        if (!(std::fabs(x) < 0x1p49)) break;
        // ln on the binary64 grid, to nearest, ties to even: as the sum
        // rounds, its other part a multiple of 2^29 grid steps.
        auto onGrid = static_cast<int64_t>((x + 0x1.8p52) - 0x1.8p52);
        // quickLogSumRoundingHolds on the low bits of that same sum.
        int64_t low = onGrid & droppedMask;
        if (low >= int64_t{droppedMidpoint} - 9 && low <= int64_t{droppedMidpoint} + 9) break;
        // To the single's grid: no tie, the quick test saw to that.
        int64_t next = units + ((onGrid + int64_t{droppedMidpoint}) >> droppedBits);
        // Strictly inside, so that the binary64 sum was in the binade too.
        if (next <= 0x800000 || next >= 0xFFFFFF) break;
        units = next;
    }
    sum = std::bit_cast<float>((biased << 23) | static_cast<uint32_t>(units & 0x7FFFFF));
    return k;
}

}  // namespace kalmeron
