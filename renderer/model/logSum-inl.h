// logSum.h's quick test in SIMD lanes, for each target Highway compiles (a
// per-target header, included again for each: no #pragma once).
#if defined(KALMERON_RENDERER_MODEL_LOG_SUM_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KALMERON_RENDERER_MODEL_LOG_SUM_INL_H_
#undef KALMERON_RENDERER_MODEL_LOG_SUM_INL_H_
#else
#define KALMERON_RENDERER_MODEL_LOG_SUM_INL_H_
#endif

#include <hwy/highway.h>

#include "renderer/model/logSum.h"
#include "renderer/model/singleRounding-inl.h"

HWY_BEFORE_NAMESPACE();
namespace kalmeron {
namespace HWY_NAMESPACE {

// quickLogSumRoundingHolds (logSum.h), lane by lane: l the logarithm, s the
// binary64 sum l + sum.
HWY_INLINE M quickLogSum(D d, V l, V s) {
    DI di;
    VI sExponent = exponentOf(s);
    VI gap = hn::Max(hn::Sub(exponentOf(l), sExponent), hn::Set(di, -4));
    auto fits = hn::And(hn::And(hn::Gt(sExponent, hn::Set(di, lowestQuickExponent - 1)),
                                hn::Lt(sExponent, hn::Set(di, lowestQuickExponent + quickBinades))),
                        hn::Lt(gap, hn::Set(di, 21)));
    VI shift = hn::Add(hn::Min(gap, hn::Set(di, 20)), hn::Set(di, 4));
    VI allowance = hn::Add(hn::Shl(hn::Set(di, 1), shift), hn::Set(di, 8));
    VI low = hn::And(hn::BitCast(di, s), hn::Set(di, droppedMask));
    VI midpoint = hn::Set(di, droppedMidpoint);
    VI distance = hn::Max(hn::Sub(low, midpoint), hn::Sub(midpoint, low));
    return hn::RebindMask(d, hn::And(fits, hn::Gt(distance, allowance)));
}

}  // namespace HWY_NAMESPACE
}  // namespace kalmeron
HWY_AFTER_NAMESPACE();

#endif  // the per-target guard
