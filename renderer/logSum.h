#pragma once
// ln(term) + sum, stored into a single: the value the extended arithmetic
// gives (ln to 64 bits, the sum rounded to extended, then to single), but
// reached through binary64 wherever that provably rounds to the same single.
//
// Why it is the same: glibc's binary64 log is within 1 ulp (2^-52 relative)
// of ln(term) and its logl within 1 ulp of extended (2^-63); the binary64 sum
// adds half an ulp of s, the extended sum 2^-64 of it. The margin below
// allows 8 times the log's error and 4 times the sum's. When the whole
// interval [s - margin, s + margin] lies strictly between the two midpoints
// around the nearest single f, the extended result, which lies in it, rounds
// to f as well. Otherwise (rare: a value near a rounding boundary, or a sum
// that nearly cancels the log) the extended path decides.
#include <bit>
#include <cmath>
#include <cstdint>

#include "renderer/numericModel.h"

struct TermLog {
    double ln;  // binary64 ln(term); NaN marks a step without a term (an escape)
    float term;
};

inline TermLog termLog(float term) { return {std::log(static_cast<double>(term)), term}; }

inline float extendedLogSum(float term, float sum, Here where = Here::current()) {
    return storeSingle(std::log(Extended(term)) + Extended(sum), where);
}

// The next single above a finite f (infinity above the largest).
inline float singleAbove(float f) {
    if (f == 0) return std::bit_cast<float>(uint32_t{1});
    uint32_t bits = std::bit_cast<uint32_t>(f);
    return std::bit_cast<float>(f > 0 ? bits + 1 : bits - 1);
}
inline float singleBelow(float f) { return -singleAbove(-f); }

inline float logSum(TermLog t, float sum, Here where = Here::current()) {
    double s = t.ln + static_cast<double>(sum);
    float f = static_cast<float>(s);
    double margin = 0x1p-49 * std::fabs(t.ln) + 0x1p-50 * std::fabs(s);
    double below = (static_cast<double>(f) + static_cast<double>(singleBelow(f))) * 0.5;
    double above = (static_cast<double>(f) + static_cast<double>(singleAbove(f))) * 0.5;
    if (s - margin > below && s + margin < above) [[likely]]
        return f;
    return extendedLogSum(t.term, sum, where);
}
