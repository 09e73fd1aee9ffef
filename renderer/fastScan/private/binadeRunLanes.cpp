// The run kernel, compiled once for each instruction set Highway dispatches
// to (or for the build's own alone, where it chooses statically). Every
// operation is exact (binadeSteps-inl.h), so every target gives the scalar
// run's integers.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "renderer/fastScan/private/binadeRunLanes.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>
// Before the lanes' rules: the binary64 operations they name, where Highway lacks them.
#include "renderer/fastScan/private/wasmDoubles-inl.h"

#include <algorithm>

#include "renderer/fastScan/private/binadeRunLanes.h"
#include "renderer/fastScan/private/binadeSteps-inl.h"

HWY_BEFORE_NAMESPACE();
namespace kalmeron {
namespace HWY_NAMESPACE {

// Each segment's running units and their least and greatest, the start's
// 0 included; out, one entry a segment.
void segmentsHere(const double* segmented, int length, double toGrid, double* shift, double* low, double* high,
                  bool& fails) {
    // No more lanes than segments; on a narrower target, several vectors.
    const hn::CappedTag<double, runSegments> d;
    constexpr size_t maxVectors = runSegments;
    const size_t n = hn::Lanes(d);
    const size_t vectors = runSegments / n;
    using V = hn::Vec<decltype(d)>;
    const V grid = hn::Set(d, toGrid);
    V sum[maxVectors], least[maxVectors], greatest[maxVectors];
    auto failed = hn::FirstN(d, 0);
    for (size_t v = 0; v < vectors; ++v) sum[v] = least[v] = greatest[v] = hn::Zero(d);
    for (int j = 0; j < length; ++j)
        for (size_t v = 0; v < vectors; ++v) {
            V units = unitsOfStepInLanes(d, hn::LoadU(d, segmented + j * runSegments + v * n), grid, failed);
            sum[v] = hn::Add(sum[v], units);
            least[v] = hn::Min(least[v], sum[v]);
            greatest[v] = hn::Max(greatest[v], sum[v]);
        }
    for (size_t v = 0; v < vectors; ++v) {
        hn::StoreU(sum[v], d, shift + v * n);
        hn::StoreU(least[v], d, low + v * n);
        hn::StoreU(greatest[v], d, high + v * n);
    }
    fails = !hn::AllFalse(d, failed);
}

}  // namespace HWY_NAMESPACE
}  // namespace kalmeron
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kalmeron {

#if KALMERON_LANES_STATIC
#define KALMERON_SEGMENTS HWY_STATIC_DISPATCH(segmentsHere)
#else
HWY_EXPORT(segmentsHere);
#define KALMERON_SEGMENTS HWY_DYNAMIC_DISPATCH(segmentsHere)
#endif

int layOutSegments(const SumStep* steps, int count, double* segmented) {
    const int length = (count + runSegments - 1) / runSegments;
    // The steps read in their order, each segment down its column: one
    // stream of reads in place of eight, and no test a step but at the end.
    for (int l = 0; l < runSegments; ++l) {
        const SumStep* from = steps + l * length;
        const int here = std::clamp(count - l * length, 0, length);
        double* column = segmented + l;
        int j = 0;
        for (; j < here; ++j) column[j * runSegments] = from[j].log.ln;
        for (; j < length; ++j) column[j * runSegments] = 0.0;
    }
    return length;
}

BinadeRun runInLanes(const double* segmented, int length, uint32_t biased) {
    double shift[runSegments], low[runSegments], high[runSegments];
    bool fails;
    KALMERON_SEGMENTS(segmented, length, gridOfBinade(biased), shift, low, high, fails);
    if (fails) return {};
    // The segments one after another; each holds integers of 25 bits at most.
    int64_t total = 0, least = 0, greatest = 0;
    for (int l = 0; l < runSegments; ++l) {
        least = std::min(least, total + static_cast<int64_t>(low[l]));
        greatest = std::max(greatest, total + static_cast<int64_t>(high[l]));
        total += static_cast<int64_t>(shift[l]);
    }
    return runOrNone(biased, total, least, greatest);
}

#undef KALMERON_SEGMENTS

}  // namespace kalmeron
#endif  // HWY_ONCE
