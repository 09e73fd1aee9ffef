// The orbit and term steps of numericModel.h in SIMD lanes, for each target
// Highway compiles (a per-target header, included again for each: no
// #pragma once): the binary64 value t each step decides its single from,
// by the same operations in the same order. Whether t's single stands is
// singleRounding-inl.h's quickOrZero, as decideSingleOfTwoRoundings tests
// it in the scalar steps.
#if defined(KALMERON_RENDERER_MODEL_NUMERIC_MODEL_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KALMERON_RENDERER_MODEL_NUMERIC_MODEL_INL_H_
#undef KALMERON_RENDERER_MODEL_NUMERIC_MODEL_INL_H_
#else
#define KALMERON_RENDERER_MODEL_NUMERIC_MODEL_INL_H_
#endif

#include <hwy/highway.h>

#include "renderer/model/numericModel.h"
#include "renderer/model/singleRounding-inl.h"

HWY_BEFORE_NAMESPACE();
namespace kalmeron {
namespace HWY_NAMESPACE {

// orbitStep's t: (rate * x) * (1 - x).
HWY_INLINE V orbitProduct(D d, V rate, V x) { return hn::Mul(hn::Mul(rate, x), hn::Sub(hn::Set(d, 1.0), x)); }

// termOf's t: |(1 - 2 * x) * rate|.
HWY_INLINE V termProduct(D d, V x, V rate) {
    return hn::Abs(hn::Mul(hn::Sub(hn::Set(d, 1.0), hn::Add(x, x)), rate));
}

}  // namespace HWY_NAMESPACE
}  // namespace kalmeron
HWY_AFTER_NAMESPACE();

#endif  // the per-target guard
