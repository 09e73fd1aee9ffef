#pragma once
// ln(term) + sum, stored into a single: the model's value (ln rounded to 64
// bits, the sum rounded to 64 bits, then to single), reached through
// binary64 wherever that provably rounds to the same single.
//
// The bound: with l the libm log within k ulps of ln(term) (k * 2^-52 |l|;
// glibc's and musl's log are within 1) and s = fl(l + sum),
// |s - T| <= (k * 2^-52 + 2^-64)|l| + (2^-53 + 2^-64)|s| plus terms below
// 2^-100 |l|. The margin 2^-49 |l| + 2^-50 |s| covers k up to 7. Where the
// two nearly cancel, the margin is wide against s and the exact path
// decides; so it does near a rounding boundary.
#include <cmath>

#include "renderer/numericModel.h"

struct TermLog {
    double ln;  // binary64 ln(term); NaN marks a step without a term (an escape)
    float term;
};

inline TermLog termLog(float term) { return {std::log(static_cast<double>(term)), term}; }

inline float logSum(TermLog t, float sum, Here where = Here::current()) {
    double s = t.ln + static_cast<double>(sum);
    double margin = 0x1p-49 * std::fabs(t.ln) + 0x1p-50 * std::fabs(s);
    return decideSingle(s, margin, [&] { return exactModel::logSum(t.term, sum); }, where);
}
