#pragma once
// The arithmetic of the renderer. Its meaning is fixed: every real operation
// rounds to a 64-bit significand (extended), to nearest with ties to even,
// and the store into a single rounds once more. It is computed in binary64:
// each step bounds its error against the extended chain and keeps its
// result only where that proves the same single (singleRounding.h);
// otherwise the exact path decides (exactModel.h). So every CPU with IEEE
// binary64 in its default rounding gives the same singles. Every failure
// ends the run through raiseError, at the caller's place.
//
// Binary64 neither underflows nor overflows in these steps (a nonzero orbit
// or term is at least 2^-322, and none exceeds 2^384), so the relative error
// bounds below hold throughout.
#include <cmath>
#include <cstdint>

#include "console/CodePlace.h"
#include "console/runTimeError.h"
#include "renderer/exactModel.h"
#include "renderer/singleRounding.h"

using Here = CodePlace;

inline float settle(exactModel::Stored stored, Here where) {
    if (stored.overflows) [[unlikely]]
        raiseError(errorNumber::overflow, where);
    return stored.value;
}

// The single of t, within m of the extended value, or the exact path's.
template <class Exact>
float decideSingle(double t, double m, Exact exact, Here where) {
    SingleDecision d = roundToSingle(t, m);
    if (d.how == Rounding::same) [[likely]]
        return d.value;
    if (d.how == Rounding::overflows) raiseError(errorNumber::overflow, where);
    return settle(exact(), where);
}

// Store a value that binary64 holds exactly (a binary64 constant, a single
// scaled by a power of two): the one rounding is the extended store's.
inline float storeSingle(double exact, Here where = Here::current()) {
    float stored = static_cast<float>(exact);
    if (std::isinf(stored)) [[unlikely]]
        raiseError(errorNumber::overflow, where);
    return stored;
}

// A difference (1 - x or 1 - 2x) and a product, each rounded once in each
// format: |t - T| <= (2 * 2^-53 + 2 * 2^-64)|T| plus terms below 2^-100,
// under 2^-51 |t|, with room to spare. An exact zero (x = 1, x = 0.5, a zero
// rate) carries the same IEEE sign in both formats.
constexpr double twoRoundings = 0x1p-51;

// (rate * x) * (1 - x); the first product is exact in both formats (48 bits).
inline float orbitStep(float rate, float x, Here where = Here::current()) {
    double t = (double(rate) * double(x)) * (1.0 - double(x));
    return decideSingle(t, twoRoundings * std::fabs(t), [&] { return exactModel::orbit(rate, x); }, where);
}

// |(1 - 2 * x) * rate|; 2 * x is exact in both formats.
inline float termOf(float x, float rate, Here where = Here::current()) {
    double t = std::fabs((1.0 - 2.0 * double(x)) * double(rate));
    return decideSingle(t, twoRoundings * t, [&] { return exactModel::term(x, rate); }, where);
}

// index * step + base: the product is exact (at most 40 bits), the sum
// rounds once in each format, and a nonzero sum of such values is at least
// 2^-149.
inline float rateAt(int16_t index, float step, float base, Here where = Here::current()) {
    double t = double(index) * double(step) + double(base);
    return decideSingle(t, twoRoundings * std::fabs(t), [&] { return exactModel::rate(index, step, base); }, where);
}

// (high - low) / divisor: twice a run, so always exact.
inline float planeStep(float high, float low, int16_t divisor, Here where = Here::current()) {
    if (divisor == 0) [[unlikely]]
        raiseError(errorNumber::divisionByZero, where);
    return settle(exactModel::planeStep(high, low, divisor), where);
}

// value / divisor. By a power of two the binary64 quotient is exact, and its
// store the extended one; any other divisor rounds once in each format.
inline float divideSingle(float value, int16_t divisor, Here where = Here::current()) {
    if (divisor > 0 && (divisor & (divisor - 1)) == 0) [[likely]]
        return static_cast<float>(double(value) / double(divisor));
    if (divisor == 0) [[unlikely]]
        raiseError(errorNumber::divisionByZero, where);
    double t = double(value) / double(divisor);
    return decideSingle(t, twoRoundings * std::fabs(t), [&] { return exactModel::quotient(value, divisor); }, where);
}

// Conversions of a value that binary64 holds exactly: to the nearest
// integer, ties to even (lrint in the default rounding). The range test
// comes first and is that of the rounded result; a NaN fails it too.
inline int16_t toInteger(double exact, Here where = Here::current()) {
    if (!(exact >= -32768.5 && exact < 32767.5)) [[unlikely]]
        raiseError(errorNumber::overflow, where);
    return static_cast<int16_t>(std::lrint(exact));
}

inline int32_t toLong(double exact, Here where = Here::current()) {
    if (!(exact >= -2147483648.5 && exact < 2147483647.5)) [[unlikely]]
        raiseError(errorNumber::overflow, where);
    return static_cast<int32_t>(std::lrint(exact));
}

inline int16_t addInteger(int16_t a, int16_t b, Here where = Here::current()) {
    int16_t sum;
    if (__builtin_add_overflow(a, b, &sum)) [[unlikely]]
        raiseError(errorNumber::overflow, where);
    return sum;
}

inline int32_t addLong(int32_t a, int32_t b, Here where = Here::current()) {
    int32_t sum;
    if (__builtin_add_overflow(a, b, &sum)) [[unlikely]]
        raiseError(errorNumber::overflow, where);
    return sum;
}

inline int16_t narrowToInteger(int32_t value, Here where = Here::current()) {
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
    T& at(int16_t subscript, Here where = Here::current()) {
        if (subscript < lower || subscript > upper) [[unlikely]]
            raiseError(errorNumber::subscriptOutOfRange, where);
        return values[subscript - lower];
    }
};
