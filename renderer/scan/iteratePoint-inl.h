// iteratePoint.h's colour rule in SIMD lanes, for each target Highway
// compiles (a per-target header, included again for each: no #pragma once).
#if defined(KALMERON_RENDERER_SCAN_ITERATE_POINT_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KALMERON_RENDERER_SCAN_ITERATE_POINT_INL_H_
#undef KALMERON_RENDERER_SCAN_ITERATE_POINT_INL_H_
#else
#define KALMERON_RENDERER_SCAN_ITERATE_POINT_INL_H_
#endif

#include <hwy/highway.h>

#include "renderer/model/singleRounding-inl.h"
#include "renderer/scan/iteratePoint.h"

HWY_BEFORE_NAMESPACE();
namespace kalmeron {
namespace HWY_NAMESPACE {

// Sums below this stay well inside the colour rule's range: the lanes leave
// a point whose divided sum falls past it to the scalar code.
constexpr double colourRuleSumBound = -2e6;

// applyColourRule (iteratePoint.h), lane by lane, for divided sums from
// colourRuleSumBound up to 0: -sum * 1000 is exact and under 2^31, rounded
// to the nearest integer, ties to even, as lrint rounds it; then its
// remainder by 255, plus 1. In binary64 the quotient by 255 of an integer
// below 2^31 falls a whole 1/255 short of the next integer or is one, so its
// floor is the integer quotient.
HWY_INLINE V colourOfSum(D d, V sum) {
    V scaled = hn::Round(hn::Mul(hn::Neg(sum), hn::Set(d, 1000.0)));
    V whole = hn::Floor(hn::Div(scaled, hn::Set(d, 255.0)));
    return hn::Add(hn::Sub(scaled, hn::Mul(whole, hn::Set(d, 255.0))), hn::Set(d, 1.0));
}

}  // namespace HWY_NAMESPACE
}  // namespace kalmeron
HWY_AFTER_NAMESPACE();

#endif  // the per-target guard
