#pragma once
// The arithmetic of the renderer. Its meaning is fixed: every real operation
// rounds to a 64-bit significand (extended), to nearest with ties to even,
// and the store into a single rounds once more. It is computed in binary64:
// each step bounds its error against the extended chain and keeps its
// result only where that proves the same single (singleRounding.h);
// otherwise the exact path decides (exactModel.h). So every CPU with IEEE
// binary64 in its default rounding gives the same singles. Every failure
// ends the run through raiseError, at the place the caller names.
//
// Binary64 neither underflows nor overflows in these steps (a nonzero orbit
// or term is at least 2^-322, and none exceeds 2^384), so the relative error
// bounds below hold throughout.
#include <cmath>
#include <cstdint>

#include "failure/runTimeError.h"
#include "renderer/model/exactModel.h"
#include "renderer/model/singleRounding.h"

namespace kalmeron {

// Store a value that binary64 holds exactly (a binary64 constant, a single
// scaled by a power of two): the one rounding is the extended store's.
inline float storeExactly(double exact, CodePlace where) {
    float stored = static_cast<float>(exact);
    if (std::isinf(stored)) [[unlikely]]
        raiseError(errorNumber::overflow, where);
    return stored;
}

inline float settle(exactModel::Stored stored, CodePlace where) {
    if (stored.overflows) [[unlikely]]
        raiseError(errorNumber::overflow, where);
    return stored.value;
}

// Whether a binary64 sum or product was exact (error-free transformations):
// then the extended one is exact too, T = t, and t's own rounding to single
// is T's, ties included. Ties are common where rates and orbits have few
// bits, so this spares the exact path most of its calls.
inline bool sumIsExact(double a, double b, double sum) {
    double aPart = sum - b;
    double bPart = sum - aPart;
    return (a - aPart) + (b - bPart) == 0;
}
inline bool productIsExact(double a, double b, double product) { return std::fma(a, b, -product) == 0; }

// 1 - y is 1 in both formats for |y| <= 2^-65 (a tie at 2^-65 goes to the
// even 1): tiny orbits lose nothing more in binary64 than in extended.
inline bool oneMinusIsExactOrOne(double y, double difference) {
    return std::fabs(y) <= 0x1p-65 || sumIsExact(1.0, -y, difference);
}

// A difference (1 - x or 1 - 2x) and a product, each rounded once in each
// format: |t - T| <= (2 * 2^-53 + 2 * 2^-64)|T| plus terms below 2^-100,
// under 2^-51 |t|, with room to spare. An exact zero (x = 1, x = 0.5, a zero
// rate) carries the same IEEE sign in both formats.
constexpr double twoRoundings = 0x1p-51;

// The rule in full, then exactness, then the exact path: rare enough to
// stay out of line.
template <class Exact, class Exactness>
[[gnu::noinline]] float decideSingleSlowly(double t, double m, Exact exact, Exactness wasExact, CodePlace where) {
    SingleDecision d = roundToSingleAnywhere(t, m);
    if (d.how == Rounding::same) return d.value;
    if (d.how == Rounding::overflows) raiseError(errorNumber::overflow, where);
    if (wasExact()) return storeExactly(t, where);
    return settle(exact(), where);
}

// The single of t, within 2^-51 |t| of the extended value (the steps of two
// roundings), or the exact path's. The quick test stays inline; the rest is
// out of the way.
template <class Exact, class Exactness>
[[gnu::always_inline]] inline float decideSingleOfTwoRoundings(double t, Exact exact, Exactness wasExact, CodePlace where) {
    // An exact zero (m = 0) is common too: zero rates, orbits that reach 0.
    if (quickRoundingHoldsWithin2ToMinus51(t) || t == 0) [[likely]]
        return static_cast<float>(t);
    return decideSingleSlowly(t, twoRoundings * std::fabs(t), exact, wasExact, where);
}

// (rate * x) * (1 - x); the first product is exact in both formats (48 bits).
// Its t in the lanes: orbitProduct in numericModel-inl.h.
inline float orbitStep(float rate, float x, CodePlace where) {
    double product = double(rate) * double(x);
    double difference = 1.0 - double(x);
    double t = product * difference;
    return decideSingleOfTwoRoundings(
        t, [&] { return exactModel::orbit(rate, x); },
        [&] { return oneMinusIsExactOrOne(x, difference) && productIsExact(product, difference, t); }, where);
}

// |(1 - 2 * x) * rate|; 2 * x is exact in both formats. Its t in the lanes:
// termProduct in numericModel-inl.h.
inline float termOf(float x, float rate, CodePlace where) {
    double difference = 1.0 - 2.0 * double(x);
    double product = difference * double(rate);
    double t = std::fabs(product);
    return decideSingleOfTwoRoundings(
        t, [&] { return exactModel::term(x, rate); },
        [&] { return oneMinusIsExactOrOne(2.0 * double(x), difference) && productIsExact(difference, rate, product); },
        where);
}

// index * step + base: the product is exact (at most 40 bits), the sum
// rounds once in each format, and a nonzero sum of such values is at least
// 2^-149.
inline float rateAt(int16_t index, float step, float base, CodePlace where) {
    double product = double(index) * double(step);
    double t = product + double(base);
    return decideSingleOfTwoRoundings(
        t, [&] { return exactModel::rate(index, step, base); },
        [&] { return sumIsExact(product, base, t); }, where);
}

// (high - low) / divisor. A difference that binary64 holds exactly is
// extended's too, and the quotient then rounds once in each format, as in
// divideSingle; a difference that binary64 rounds (edges more than 2^29
// apart in scale) takes the exact path. Twice a run, but the exact path's
// library is not loaded for a picture that never needs it otherwise.
inline float planeStep(float high, float low, int16_t divisor, CodePlace where) {
    if (divisor == 0) [[unlikely]]
        raiseError(errorNumber::divisionByZero, where);
    double difference = double(high) - double(low);
    if (!sumIsExact(high, -double(low), difference)) [[unlikely]]
        return settle(exactModel::planeStep(high, low, divisor), where);
    double t = difference / double(divisor);
    return decideSingleOfTwoRoundings(
        t, [&] { return exactModel::planeStep(high, low, divisor); },
        [&] { return productIsExact(t, divisor, difference); }, where);
}

// value / divisor. By a power of two the quotient is the exact one rounded
// once, as the extended store gives it; a single multiply gives just that
// (1 / divisor is exact), without a trip through binary64. Any other divisor
// rounds once in each format.
inline float divideSingle(float value, int16_t divisor, CodePlace where) {
    if (divisor > 0 && (divisor & (divisor - 1)) == 0) [[likely]]
        return value * (1.0f / static_cast<float>(divisor));
    if (divisor == 0) [[unlikely]]
        raiseError(errorNumber::divisionByZero, where);
    double t = double(value) / double(divisor);
    return decideSingleOfTwoRoundings(
        t, [&] { return exactModel::quotient(value, divisor); },
        [&] { return productIsExact(t, divisor, value); }, where);
}

// Conversions of a value that binary64 holds exactly: to the nearest
// integer, ties to even (lrint in the default rounding). The range test
// comes first and is that of the rounded result; a NaN fails it too.
inline int16_t toInteger(double exact, CodePlace where) {
    if (!(exact >= -32768.5 && exact < 32767.5)) [[unlikely]]
        raiseError(errorNumber::overflow, where);
    return static_cast<int16_t>(std::lrint(exact));
}

inline int32_t toLong(double exact, CodePlace where) {
    if (!(exact >= -2147483648.5 && exact < 2147483647.5)) [[unlikely]]
        raiseError(errorNumber::overflow, where);
    return static_cast<int32_t>(std::lrint(exact));
}

inline int16_t addInteger(int16_t a, int16_t b, CodePlace where) {
    int16_t sum;
    if (__builtin_add_overflow(a, b, &sum)) [[unlikely]]
        raiseError(errorNumber::overflow, where);
    return sum;
}

inline int32_t addLong(int32_t a, int32_t b, CodePlace where) {
    int32_t sum;
    if (__builtin_add_overflow(a, b, &sum)) [[unlikely]]
        raiseError(errorNumber::overflow, where);
    return sum;
}

inline int16_t narrowToInteger(int32_t value, CodePlace where) {
    if (value < INT16_MIN || value > INT16_MAX) [[unlikely]]
        raiseError(errorNumber::overflow, where);
    return static_cast<int16_t>(value);
}

// Truncating remainder: the result takes the sign of the dividend. The
// divisors here are constants, never 0 or -1.
inline int16_t remainderOf(int16_t dividend, int16_t divisor) { return static_cast<int16_t>(dividend % divisor); }
inline int32_t remainderOf(int32_t dividend, int32_t divisor) { return dividend % divisor; }

// A checked subscript into an array with bounds lower..upper.
template <class T, int lower, int upper>
struct CheckedArray {
    T values[upper - lower + 1];
    T& at(int16_t subscript, CodePlace where) {
        if (subscript < lower || subscript > upper) [[unlikely]]
            raiseError(errorNumber::subscriptOutOfRange, where);
        return values[subscript - lower];
    }
};

}  // namespace kalmeron
