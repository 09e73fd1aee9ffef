#pragma once
// The arithmetic of the renderer: singles stored from x87 extended
// expressions, checked integer steps, and conversions that round to nearest
// with ties to even. Every failure ends the run through raiseError.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include "console/CodePlace.h"

#include "console/runTimeError.h"

static_assert(LDBL_MANT_DIG == 64, "the numeric model needs the x87 80-bit extended format");

using Extended = long double;
using Here = CodePlace;

// Store into a single: one rounding, to nearest. An infinite result is an
// overflow; a NaN can only come from an invalid operation, reported the same.
inline float storeSingle(Extended value, Here where = Here::current()) {
    float stored = static_cast<float>(value);
    if (!std::isfinite(stored)) [[unlikely]]
        raiseError(errorNumber::overflow, where);
    return stored;
}

// Conversions round in the current mode, nearest with ties to even (fistp,
// with no switch of the control word). A value beyond 64 bits, or a NaN,
// gives the integer indefinite, which the range check refuses too.
inline int16_t toInteger(Extended value, Here where = Here::current()) {
    long rounded = std::lrintl(value);
    if (rounded < INT16_MIN || rounded > INT16_MAX) [[unlikely]]
        raiseError(errorNumber::overflow, where);
    return static_cast<int16_t>(rounded);
}

inline int32_t toLong(Extended value, Here where = Here::current()) {
    long rounded = std::lrintl(value);
    if (rounded < INT32_MIN || rounded > INT32_MAX) [[unlikely]]
        raiseError(errorNumber::overflow, where);
    return static_cast<int32_t>(rounded);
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
