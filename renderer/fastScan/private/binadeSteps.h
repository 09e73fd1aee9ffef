#pragma once
// Sum steps while the sum stays positive and inside one binade. There the
// sum is n units of 2^(e-23), and a step adds ln in two roundings (to the
// binary64 grid 2^(e-52), then to the single's) whose result is n plus an
// amount that depends on ln and e alone; so is logSum's quick test, which
// reads the low bits of that same amount. The steps then take integer
// additions, with no chain of conversions through the sum: this is the
// replay's common case on planes that escape a lot, and the replay is the
// scan's serial part.
//
// Only the range check (n stays strictly inside the binade) depends on n.
// So a whole run of steps composes, for one binade, into the units it adds
// and the least and greatest units it passes on the way, relative to its
// start: from any n for which those stay inside, the run gives n plus its
// shift, as the steps one by one would (a BinadeRun).
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "renderer/fastScan/private/sumStep.h"

namespace kalmeron {

// The binade of a sum, as the single's biased exponent, where the steps
// take integers: 1 to quickBinades; 0 for any other sum (zeros,
// subnormals, negatives, the top binade).
inline uint32_t integerBinadeOf(float sum) {
    uint32_t biased = std::bit_cast<uint32_t>(sum) >> 23;  // 256 up for negatives
    return biased >= 1 && biased <= quickBinades ? biased : 0;
}

// A step's units in the binade whose grid steps ln * toGrid counts (toGrid =
// 2^(52-e)), or false where the step is at least an eighth of the binade's
// bottom or the quick test fails.
inline bool unitsOfStep(double ln, double toGrid, int64_t& units) {
    double x = ln * toGrid;  // exact
    // |ln| under 2^(e-3): exponent(ln) - exponent(s) is at most -4, so
    // the quick test's allowance is 2^0 + 8 units.
    if (!(std::fabs(x) < 0x1p49)) return false;
    // ln on the binary64 grid, to nearest, ties to even: as the sum
    // rounds, its other part a multiple of 2^29 grid steps.
    auto onGrid = static_cast<int64_t>((x + 0x1.8p52) - 0x1.8p52);
    // quickLogSumRoundingHolds on the low bits of that same sum.
    int64_t low = onGrid & droppedMask;
    if (low >= int64_t{droppedMidpoint} - 9 && low <= int64_t{droppedMidpoint} + 9) return false;
    // To the single's grid: no tie, the quick test saw to that.
    units = (onGrid + int64_t{droppedMidpoint}) >> droppedBits;
    return true;
}

// 2^(52-e), exact for the binades that take integers: 2^-74 to 2^178.
inline double gridOfBinade(uint32_t biased) { return std::ldexp(1.0, 52 - (static_cast<int>(biased) - 127)); }

// Strictly inside, so that the binary64 sum was in the binade too.
inline bool unitsInsideBinade(int64_t units) { return units > 0x800000 && units < 0xFFFFFF; }

// Runs steps from the first while each leaves the sum inside its binade,
// is under an eighth of the binade's bottom and takes the quick test;
// returns how many it ran, the sum after them in `sum`, exactly as logSum
// gives it.
inline int stepsWithinBinade(float& sum, const SumStep* steps, int count) {
    const uint32_t biased = integerBinadeOf(sum);
    if (biased == 0) return 0;
    const double toGrid = gridOfBinade(biased);
    int64_t units = (std::bit_cast<uint32_t>(sum) & 0x7FFFFF) | 0x800000;
    int k = 0;
    for (; k < count; ++k) {
        int64_t step;
        if (!unitsOfStep(steps[k].log.ln, toGrid, step) || !unitsInsideBinade(units + step)) break;
        units += step;
    }
    sum = std::bit_cast<float>((biased << 23) | static_cast<uint32_t>(units & 0x7FFFFF));
    return k;
}

// A run of steps composed for one binade: from n units, every step stays
// inside where n + low and n + high do (both relative to the run's start,
// which they include), and the run ends at n + shift. Beyond a binade's
// width the run can never hold: such runs keep no binade.
struct BinadeRun {
    uint32_t biased = 0;  // the binade it holds in; 0: none
    int32_t shift = 0, low = 0, high = 0;
};

constexpr int64_t binadeUnits = 0x800000;

inline BinadeRun runOrNone(uint32_t biased, int64_t shift, int64_t low, int64_t high) {
    if (biased == 0 || high - low >= binadeUnits) return {};
    return {biased, static_cast<int32_t>(shift), static_cast<int32_t>(low), static_cast<int32_t>(high)};
}

// The steps composed for the binade `biased` (one that takes integers); no
// binade where some step fails the tests that depend on ln and e alone.
inline BinadeRun runWithinBinade(const SumStep* steps, int count, uint32_t biased) {
    const double toGrid = gridOfBinade(biased);
    int64_t shift = 0, low = 0, high = 0;
    for (int k = 0; k < count; ++k) {
        int64_t step;
        if (!unitsOfStep(steps[k].log.ln, toGrid, step)) return {};
        shift += step;
        low = std::min(low, shift);
        high = std::max(high, shift);
    }
    return runOrNone(biased, shift, low, high);
}

// One run after another, in the same binade.
inline BinadeRun followedBy(const BinadeRun& a, const BinadeRun& b) {
    if (a.biased != b.biased) return {};
    int64_t shift = int64_t{a.shift} + b.shift;
    return runOrNone(a.biased, shift, std::min<int64_t>(a.low, a.shift + int64_t{b.low}),
                     std::max<int64_t>(a.high, a.shift + int64_t{b.high}));
}

// The run from `sum`, where it holds: true with the sum after it, as the
// steps one by one give it.
inline bool takeRun(float& sum, const BinadeRun& run) {
    if (run.biased == 0 || integerBinadeOf(sum) != run.biased) return false;
    int64_t units = (std::bit_cast<uint32_t>(sum) & 0x7FFFFF) | 0x800000;
    if (!unitsInsideBinade(units + run.low) || !unitsInsideBinade(units + run.high)) return false;
    sum = std::bit_cast<float>((run.biased << 23) | static_cast<uint32_t>((units + run.shift) & 0x7FFFFF));
    return true;
}

}  // namespace kalmeron
