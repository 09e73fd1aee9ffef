#pragma once
// ln(term) + sum, stored into a single: the model's value (ln rounded to 64
// bits, the sum rounded to 64 bits, then to single), reached through
// binary64 wherever that provably rounds to the same single.
//
// The bound: with l a binary64 log within k ulps of ln(term) (k * 2^-52 |l|;
// singleLog::ln is within 1.1, and within 2 of glibc's log, itself within
// 1, for every single: k <= 3 at worst) and s = fl(l + sum),
// |s - T| <= (k * 2^-52 + 2^-64)|l| + (2^-53 + 2^-64)|s| plus terms below
// 2^-100 |l|. The margin 2^-49 |l| + 2^-50 |s| covers k up to 7. Where the
// two nearly cancel, the margin is wide against s and the exact path
// decides; so it does near a rounding boundary.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "renderer/model/numericModel.h"
#include "renderer/model/singleLog.h"

namespace kalmeron {

struct TermLog {
    double ln;  // binary64 ln(term); NaN marks a step without a term (an escape)
    float term;
};

inline TermLog termLog(float term) { return {singleLog::ln(term), term}; }

// The margin in units of s's last place, from the exponents alone: with
// d = exponent(l) - exponent(s), under 2^(d+4) + 8. Where s lies in the
// single's normal range (below its top binade) and its low 29 bits are
// farther than that from the midpoint pattern, s rounds as T does. Its
// lanes' twin: quickLogSum in logSum-inl.h.
inline bool quickLogSumRoundingHolds(double l, double s) {
    auto sBits = std::bit_cast<uint64_t>(s);
    auto sExponent = static_cast<int>((sBits >> 52) & 0x7FF);
    auto lExponent = static_cast<int>((std::bit_cast<uint64_t>(l) >> 52) & 0x7FF);  // 0 for l = 0
    int d = std::max(lExponent - sExponent, -4);
    if (static_cast<unsigned>(sExponent - lowestQuickExponent) >= quickBinades || d > 20) return false;
    uint64_t allowance = (uint64_t{1} << (d + 4)) + 8;
    uint64_t low = sBits & droppedMask;
    uint64_t distance = low > droppedMidpoint ? low - droppedMidpoint : droppedMidpoint - low;
    return distance > allowance;
}

inline float logSum(TermLog t, float sum, CodePlace where) {
    double s = t.ln + static_cast<double>(sum);
    if (quickLogSumRoundingHolds(t.ln, s)) [[likely]]
        return static_cast<float>(s);
    double margin = 0x1p-49 * std::fabs(t.ln) + 0x1p-50 * std::fabs(s);
    // A logarithm is never exact but at 1, where the margin holds already.
    return decideSingleSlowly(
        s, margin, [&] { return exactModel::logSum(t.term, sum); }, [] { return false; }, where);
}

}  // namespace kalmeron
