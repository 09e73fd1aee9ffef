// The rounding rules of singleRounding.h in SIMD lanes, for each target
// Highway compiles (a per-target header: included again for each, after
// <hwy/foreach_target.h>, so no #pragma once). A lane holds one point's
// binary64 value. Every operation is the scalar rule's, so a lane decides
// as its scalar twin would, bit for bit, on every target.
#if defined(KALMERON_RENDERER_MODEL_SINGLE_ROUNDING_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KALMERON_RENDERER_MODEL_SINGLE_ROUNDING_INL_H_
#undef KALMERON_RENDERER_MODEL_SINGLE_ROUNDING_INL_H_
#else
#define KALMERON_RENDERER_MODEL_SINGLE_ROUNDING_INL_H_
#endif

#include <hwy/highway.h>

#include "renderer/model/numericModel.h"
#include "renderer/model/singleRounding.h"

HWY_BEFORE_NAMESPACE();
namespace kalmeron {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// The lanes' vectors: binary64, and integers and singles of as many lanes.
using D = hn::ScalableTag<double>;
using DI = hn::RebindToSigned<D>;
using DU = hn::RebindToUnsigned<D>;
using DF = hn::Rebind<float, D>;
using V = hn::Vec<D>;
using VI = hn::Vec<DI>;
using M = hn::Mask<D>;

// The store into a single, back in binary64.
HWY_INLINE V stored(D d, V t) { return hn::PromoteTo(d, hn::DemoteTo(DF(), t)); }

// The biased exponent, as (bits >> 52) & 0x7FF reads it.
HWY_INLINE VI exponentOf(V v) {
    return hn::And(hn::ShiftRight<52>(hn::BitCast(DI(), v)), hn::Set(DI(), 0x7FF));
}

// quickRoundingHoldsWithin2ToMinus51 (singleRounding.h), lane by lane, in
// fewer operations: the binades by |t| (2^-126 up to 2^127, which NaN and
// the infinities fail), and the low bits' distance from the midpoint as the
// scalar test's unsigned difference, taken modulo 2^29 on the whole bits.
static_assert(lowestQuickExponent == 1023 - 126 && lowestQuickExponent + quickBinades == 1023 + 127);
HWY_INLINE M quickRoundingOfMagnitude(D d, V t, V magnitude) {
    DI di;
    auto normal = hn::And(hn::Ge(magnitude, hn::Set(d, 0x1p-126)), hn::Lt(magnitude, hn::Set(d, 0x1p127)));
    VI fromNearMidpoint = hn::And(hn::Sub(hn::BitCast(di, t), hn::Set(di, droppedMidpoint - 4)), hn::Set(di, droppedMask));
    return hn::And(normal, hn::RebindMask(d, hn::Gt(fromNearMidpoint, hn::Set(di, 8))));
}

HWY_INLINE M quickRounding(D d, V t) { return quickRoundingOfMagnitude(d, t, hn::Abs(t)); }

// Where the quick test cannot tell: below the single's normal range the
// grid is 2^-149 throughout, so roundToSingleAnywhere's midpoints are the
// single and 2^-150 either side, and its decision for m = 2^-51 |t| (which
// is below |t|: the sign is known) takes these same operations. Orbits
// that fade to 0 pass through here for a few dozen steps.
HWY_INLINE M tinyRoundingHolds(D d, V t, V single) {
    V a = hn::Abs(t);
    V m = hn::Mul(hn::Set(d, twoRoundings), a);
    V f = hn::Abs(single);
    V halfGap = hn::Set(d, 0x1p-150);
    auto inside = hn::And(hn::Gt(hn::Sub(a, m), hn::Sub(f, halfGap)), hn::Lt(hn::Add(a, m), hn::Add(f, halfGap)));
    return hn::And(hn::Lt(a, hn::Set(d, 0x1p-126)), inside);
}

// The single of a step of two roundings, where decideSingleOfTwoRoundings
// (numericModel.h) takes it inline: nearly always. Where it does not,
// tinyRoundingHolds may.
HWY_INLINE M quickOrZero(D d, V t) { return hn::Or(quickRounding(d, t), hn::Eq(t, hn::Zero(d))); }

// The same of a t that is its own magnitude (a term).
HWY_INLINE M quickOrZeroOfMagnitude(D d, V t) {
    return hn::Or(quickRoundingOfMagnitude(d, t, t), hn::Eq(t, hn::Zero(d)));
}

}  // namespace HWY_NAMESPACE
}  // namespace kalmeron
HWY_AFTER_NAMESPACE();

#endif  // the per-target guard
