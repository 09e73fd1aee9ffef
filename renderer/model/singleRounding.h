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

constexpr double overflowThreshold = 0x1p128 - 0x1p103;
constexpr uint32_t largestSingleBits = 0x7F7FFFFF;
constexpr uint32_t infinityBits = 0x7F800000;

// The rule in full: any t, any m.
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
// must be more than 4 units from the midpoint pattern 2^28.
inline bool quickRoundingHoldsWithin2ToMinus51(double t) {
    auto bits = std::bit_cast<uint64_t>(t);
    uint64_t biasedExponent = (bits >> 52) & 0x7FF;
    constexpr uint64_t lowest = 1023 - 126, binades = 253;
    constexpr uint64_t nearMidpoint = 0x10000000 - 4;
    return biasedExponent - lowest < binades && (bits & 0x1FFFFFFF) - nearMidpoint > 8;
}

}  // namespace kalmeron
