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

enum class Rounding : uint8_t { same, overflows, undecided };

struct SingleDecision {
    float value;  // the single, when `same`
    Rounding how;
};

constexpr double overflowThreshold = 0x1p128 - 0x1p103;
constexpr uint32_t largestSingleBits = 0x7F7FFFFF;
constexpr uint32_t infinityBits = 0x7F800000;

inline SingleDecision roundToSingle(double t, double m) {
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
