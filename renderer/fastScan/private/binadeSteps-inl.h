// binadeSteps.h's step within a binade in SIMD lanes, for each target
// Highway compiles (a per-target header, included again for each: no
// #pragma once). Its scalar twin: unitsOfStep in binadeSteps.h.
#if defined(KALMERON_RENDERER_FAST_SCAN_BINADE_STEPS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KALMERON_RENDERER_FAST_SCAN_BINADE_STEPS_INL_H_
#undef KALMERON_RENDERER_FAST_SCAN_BINADE_STEPS_INL_H_
#else
#define KALMERON_RENDERER_FAST_SCAN_BINADE_STEPS_INL_H_
#endif

#include <hwy/highway.h>

#include "renderer/fastScan/private/binadeSteps.h"

HWY_BEFORE_NAMESPACE();
namespace kalmeron {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// unitsOfStep lane by lane, in binary64 throughout: the step's units, and
// the lanes where it fails its tests added to `fails`. Every value is an
// integer below 2^51, so each operation is exact: g is ln on the binary64
// grid (the same rounding as the scalar twin's), h/2^29 rounded down is
// the twin's (g + 2^28) >> 29, and h less that many 2^29 is the twin's low
// bits plus 2^28, modulo 2^29: within 9 of 2^28 in the twin is within 9 of
// 0 or 2^29 here.
template <class D, class V = hn::Vec<D>>
HWY_INLINE V unitsOfStepInLanes(D d, V ln, V toGrid, hn::Mask<D>& fails) {
    const V shifter = hn::Set(d, 0x1.8p52);
    const V half = hn::Set(d, double(droppedMidpoint));
    const V unit = hn::Set(d, double(uint64_t{1} << droppedBits));
    V x = hn::Mul(ln, toGrid);
    fails = hn::Or(fails, hn::Not(hn::Lt(hn::Abs(x), hn::Set(d, 0x1p49))));
    V g = hn::Sub(hn::Add(x, shifter), shifter);
    V h = hn::Add(g, half);
    V units = hn::Floor(hn::Mul(h, hn::Set(d, 1.0 / double(uint64_t{1} << droppedBits))));
    V low = hn::Sub(h, hn::Mul(units, unit));
    fails = hn::Or(fails, hn::Or(hn::Le(low, hn::Set(d, 9.0)), hn::Ge(low, hn::Sub(unit, hn::Set(d, 9.0)))));
    return units;
}

}  // namespace HWY_NAMESPACE
}  // namespace kalmeron
HWY_AFTER_NAMESPACE();

#endif  // the per-target guard
