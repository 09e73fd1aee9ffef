#pragma once
// When a binary64 result may stand for the extended one: the one rule that
// every fast step of the numeric model uses.
//
// t is the binary64 value, m a bound on |t - T|, where T is the extended
// chain's value before the store. With f the single nearest t and lo, hi the
// midpoints between f and its neighbours (exact in binary64: 25 bits), T
// lies in [t - m, t + m]; when that interval lies strictly between lo and hi,
// T rounds to f as well, and is not a tie. A zero f also needs T's sign,
// which is t's when m < |t| (or when t is exact, m = 0). Above the largest
// single the upper midpoint is the overflow threshold 2^128 - 2^103, itself
// a tie that rounds up to infinity: at or past it the store overflows.
#include <bit>
#include <cmath>
#include <cstdint>

namespace kalmeron {

enum class Rounding : uint8_t { same, overflows, undecided };

struct SingleDecision {
    float value;  // the single, when `same`
    Rounding how;
};

// What the quick tests read of a binary64 about to be stored into a single:
// the bits the store drops, below the single's last place, and their pattern
// halfway between two singles; and the binades where a single is normal and
// below its top binade, 2^-126 up to 2^127, by binary64 biased exponent.
// The lanes' twins of the quick tests read the same (singleRounding-inl.h).
constexpr int droppedBits = 52 - 23;
constexpr uint64_t droppedMask = (uint64_t{1} << droppedBits) - 1;    // 0x1FFFFFFF
constexpr uint64_t droppedMidpoint = uint64_t{1} << (droppedBits - 1);  // 0x10000000
constexpr int lowestQuickExponent = 1023 - 126;
constexpr int quickBinades = 253;

constexpr double overflowThreshold = 0x1p128 - 0x1p103;
constexpr uint32_t largestSingleBits = 0x7F7FFFFF;
constexpr uint32_t infinityBits = 0x7F800000;

// The rule in full: any t, any m. The lanes take it only below the single's
// normal range (tinyRoundingHolds in singleRounding-inl.h).
inline SingleDecision roundToSingleAnywhere(double t, double m) {
    float f = static_cast<float>(t);
    double a = std::fabs(t);
    uint32_t bits = std::bit_cast<uint32_t>(f) & 0x7FFFFFFF;
    if (bits == infinityBits) [[unlikely]]
        return {f, a - m >= overflowThreshold ? Rounding::overflows : Rounding::undecided};
    if (bits == 0) [[unlikely]] {
        bool signKnown = m < a || m == 0;
        return {f, signKnown && a + m < 0x1p-150 ? Rounding::same : Rounding::undecided};
    }
    double magnitude = std::bit_cast<float>(bits);
    double above = bits == largestSingleBits ? 0x1p128 : double(std::bit_cast<float>(bits + 1));
    double below = std::bit_cast<float>(bits - 1);
    bool inside = a - m > (magnitude + below) * 0.5 && a + m < (magnitude + above) * 0.5;
    return {f, inside ? Rounding::same : Rounding::undecided};
}

// The rule the quick way, where nearly every result falls: t in the
// single's normal range below its top binade, with a bound relative to t,
// m = 2^-51 |t|, which is under 4 units in t's last place. There the
// midpoint nearest t is t's leading 24 bits followed by a one bit (the
// others are 2^27 units away or more), so t's low 29 bits tell all: they
// must be more than 4 units from the midpoint pattern 2^28. Its lanes'
// twin: quickRounding in singleRounding-inl.h.
inline bool quickRoundingHoldsWithin2ToMinus51(double t) {
    auto bits = std::bit_cast<uint64_t>(t);
    uint64_t biasedExponent = (bits >> 52) & 0x7FF;
    constexpr uint64_t nearMidpoint = droppedMidpoint - 4;
    return biasedExponent - lowestQuickExponent < quickBinades && (bits & droppedMask) - nearMidpoint > 8;
}

}  // namespace kalmeron
