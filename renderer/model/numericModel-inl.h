// The orbit and term steps of numericModel.h in SIMD lanes, for each target
// Highway compiles (a per-target header, included again for each: no
// #pragma once): the binary64 value t each step decides its single from,
// by the same operations in the same order. Whether t's single stands is
// singleRounding-inl.h's quickOrZero, as decideSingleOfTwoRoundings tests
// it in the scalar steps, or where that fails, the steps' exactness tests.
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

// sumIsExact (numericModel.h), lane by lane.
HWY_INLINE M sumIsExactInLanes(D d, V a, V b, V sum) {
    V aPart = hn::Sub(sum, b);
    V bPart = hn::Sub(sum, aPart);
    return hn::Eq(hn::Add(hn::Sub(a, aPart), hn::Sub(b, bPart)), hn::Zero(d));
}

// productIsExact, lane by lane. Not every target fuses a multiply-add, so
// the product's error comes by Dekker's splitting: each factor into two
// halves of 26 bits, whose products are exact, and their sum less the
// product is the error exactly where nothing overflows or underflows, as
// nothing does in these steps (numericModel.h).
HWY_INLINE M productIsExactInLanes(D d, V a, V b, V product) {
    const V splitter = hn::Set(d, 0x1p27 + 1);
    V aScaled = hn::Mul(splitter, a), bScaled = hn::Mul(splitter, b);
    V aHigh = hn::Sub(aScaled, hn::Sub(aScaled, a)), bHigh = hn::Sub(bScaled, hn::Sub(bScaled, b));
    V aLow = hn::Sub(a, aHigh), bLow = hn::Sub(b, bHigh);
    V error = hn::Add(hn::Add(hn::Add(hn::Sub(hn::Mul(aHigh, bHigh), product), hn::Mul(aHigh, bLow)),
                              hn::Mul(aLow, bHigh)),
                      hn::Mul(aLow, bLow));
    return hn::Eq(error, hn::Zero(d));
}

// oneMinusIsExactOrOne, lane by lane.
HWY_INLINE M oneMinusIsExactOrOneInLanes(D d, V y, V difference) {
    return hn::Or(hn::Le(hn::Abs(y), hn::Set(d, 0x1p-65)),
                  sumIsExactInLanes(d, hn::Set(d, 1.0), hn::Neg(y), difference));
}

// orbitStep's and termOf's tests of exactness: where they hold, the
// extended value is the binary64 one, and t's own rounding to single (ties
// to even, as the store rounds) is the step's, the single's range aside.
HWY_INLINE M orbitIsExact(D d, V rate, V x) {
    V product = hn::Mul(rate, x);
    V difference = hn::Sub(hn::Set(d, 1.0), x);
    return hn::And(oneMinusIsExactOrOneInLanes(d, x, difference),
                   productIsExactInLanes(d, product, difference, hn::Mul(product, difference)));
}

HWY_INLINE M termIsExact(D d, V x, V rate) {
    V twice = hn::Add(x, x);
    V difference = hn::Sub(hn::Set(d, 1.0), twice);
    return hn::And(oneMinusIsExactOrOneInLanes(d, twice, difference),
                   productIsExactInLanes(d, difference, rate, hn::Mul(difference, rate)));
}

}  // namespace HWY_NAMESPACE
}  // namespace kalmeron
HWY_AFTER_NAMESPACE();

#endif  // the per-target guard
