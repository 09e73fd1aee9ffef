// The lanes, compiled once for each instruction set Highway dispatches to
// (or for the build's own alone, where it chooses statically). Every
// operation is the scalar code's, in the same order and in binary64, so the
// lanes give the same bits on every target; nothing here fuses.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "renderer/pointLanes.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "renderer/RendererState.h"
#include "renderer/numericModel.h"
#include "renderer/pointLanes.h"
#include "renderer/pointLaneTargets.h"
#include "renderer/singleLog.h"

HWY_BEFORE_NAMESPACE();
namespace pointLanes {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using D = hn::ScalableTag<double>;
using DI = hn::RebindToSigned<D>;
using DU = hn::RebindToUnsigned<D>;
using DF = hn::Rebind<float, D>;
using V = hn::Vec<D>;
using VI = hn::Vec<DI>;
using M = hn::Mask<D>;

// The store into a single, back in binary64.
HWY_INLINE V stored(D d, V t) { return hn::PromoteTo(d, hn::DemoteTo(DF(), t)); }

HWY_INLINE VI exponentOf(V v) {
    return hn::And(hn::ShiftRight<52>(hn::BitCast(DI(), v)), hn::Set(DI(), 0x7FF));
}

// quickRoundingHoldsWithin2ToMinus51, lane by lane.
HWY_INLINE M quickRounding(D d, V t) {
    DI di;
    VI e = exponentOf(t);
    VI low = hn::And(hn::BitCast(di, t), hn::Set(di, 0x1FFFFFFF));
    auto normal = hn::And(hn::Gt(e, hn::Set(di, 1023 - 126 - 1)), hn::Lt(e, hn::Set(di, 1023 - 126 + 253)));
    auto away = hn::Or(hn::Lt(low, hn::Set(di, 0x10000000 - 4)), hn::Gt(low, hn::Set(di, 0x10000000 + 4)));
    return hn::RebindMask(d, hn::And(normal, away));
}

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

// The single of a step of two roundings, where the scalar code's inline
// test or the full rule gives it without the exact path.
HWY_INLINE M roundingHolds(D d, V t, V single) {
    return hn::Or(hn::Or(quickRounding(d, t), hn::Eq(t, hn::Zero(d))), tinyRoundingHolds(d, t, single));
}

// quickLogSumRoundingHolds, lane by lane.
HWY_INLINE M quickLogSum(D d, V l, V s) {
    DI di;
    VI sExponent = exponentOf(s);
    VI gap = hn::Max(hn::Sub(exponentOf(l), sExponent), hn::Set(di, -4));
    auto fits = hn::And(hn::And(hn::Gt(sExponent, hn::Set(di, 1023 - 126 - 1)),
                                hn::Lt(sExponent, hn::Set(di, 1023 - 126 + 253))),
                        hn::Lt(gap, hn::Set(di, 21)));
    VI shift = hn::Add(hn::Min(gap, hn::Set(di, 20)), hn::Set(di, 4));
    VI allowance = hn::Add(hn::Shl(hn::Set(di, 1), shift), hn::Set(di, 8));
    VI low = hn::And(hn::BitCast(di, s), hn::Set(di, 0x1FFFFFFF));
    VI midpoint = hn::Set(di, 0x10000000);
    VI distance = hn::Max(hn::Sub(low, midpoint), hn::Sub(midpoint, low));
    return hn::RebindMask(d, hn::And(fits, hn::Gt(distance, allowance)));
}

// singleLog::ln of singles held in binary64, operation for operation.
HWY_INLINE V ln(D d, V x) {
    DU du;
    DI di;
    static_assert(sizeof(singleLog::Entry) == 3 * sizeof(double));
    auto bits = hn::BitCast(du, x);
    auto shifted = hn::Sub(bits, hn::Set(du, singleLog::intervalStart));
    V k = hn::ConvertTo(d, hn::ShiftRight<52>(hn::BitCast(di, shifted)));
    auto index = hn::And(hn::ShiftRight<52 - singleLog::tableBits>(shifted), hn::Set(du, singleLog::entries - 1));
    VI at = hn::BitCast(di, hn::Add(hn::ShiftLeft<1>(index), index));  // three doubles an entry
    const double* entries = &singleLog::table[0].invc;
    V invc = hn::GatherIndex(d, entries, at);
    V logcHigh = hn::GatherIndex(d, entries + 1, at);
    V logcLow = hn::GatherIndex(d, entries + 2, at);
    V z = hn::BitCast(d, hn::Sub(bits, hn::And(shifted, hn::Set(du, uint64_t{0xFFF} << 52))));
    V r = hn::Sub(hn::Mul(z, invc), hn::Set(d, 1.0));
    V w = hn::Add(hn::Mul(k, hn::Set(d, singleLog::ln2High)), logcHigh);
    V series = hn::Set(d, 1.0 / 7);
    for (double c : {-1.0 / 6, 0.2, -0.25, 1.0 / 3, -0.5}) series = hn::Add(hn::Set(d, c), hn::Mul(r, series));
    V rest = hn::Add(hn::Add(hn::Mul(k, hn::Set(d, singleLog::ln2Low)), logcLow), hn::Mul(hn::Mul(r, r), series));
    return hn::Add(hn::Add(w, r), rest);
}

// Several vectors at once: each step's chain is long, the vectors independent.
constexpr int vectors = 4;

void runGroup(const LanePoints& p, int first) {
    D d;
    const int n = static_cast<int>(hn::Lanes(d));
    const V zero = hn::Zero(d), one = hn::Set(d, 1.0);
    const V rowRate = hn::Set(d, p.rowRate), orbitStart = hn::Set(d, p.orbitStart);
    const V escapeLimit = hn::Set(d, p.escapeLimit), floor = hn::Set(d, termFloor);
    const V scale = hn::Set(d, 1.0f / static_cast<float>(p.stepLimit));
    const V sumBound = hn::Set(d, -2e6);  // well inside the colour rule's range
    HWY_ALIGN double buffer[vectors * HWY_MAX_BYTES / sizeof(double)];
    // Plain arrays: a struct's implicit constructor would miss the target's attributes.
    V columnRate[vectors], orbit[vectors], runningSum[vectors];
    M undone[vectors], positiveLast[vectors];
    for (int i = 0; i < vectors * n; ++i) buffer[i] = p.columnRates[std::min(first + i, p.count - 1)];
    for (int v = 0; v < vectors; ++v) {
        columnRate[v] = hn::Load(d, buffer + v * n);
        orbit[v] = orbitStart;
        runningSum[v] = zero;
        undone[v] = hn::Ne(zero, zero);
        positiveLast[v] = undone[v];
    }
    auto allUndone = [&] {
        bool all = true;
        for (int v = 0; v < vectors; ++v) all = all && hn::AllTrue(d, undone[v]);
        return all;
    };
    // orbitStep and the escape test; a lane that leaves the quick path goes on from a harmless orbit.
    auto orbitStep = [&](V rate, int v) {
        V x = orbit[v];
        V t = hn::Mul(hn::Mul(rate, x), hn::Sub(one, x));
        V next = stored(d, t);
        M quick = roundingHolds(d, t, next);
        undone[v] = hn::Or(undone[v], hn::Or(hn::Not(quick), hn::Gt(hn::Abs(next), escapeLimit)));
        orbit[v] = hn::IfThenElse(undone[v], orbitStart, next);
    };

    for (int step = p.firstStep; step <= p.stepLimit; ++step) {
        for (int v = 0; v < vectors; ++v) orbitStep(step % 2 == 0 ? rowRate : columnRate[v], v);
        if (step % 16 == 0 && allUndone()) return;
    }
    for (int step = p.firstStep; step <= p.stepLimit; ++step) {
        for (int v = 0; v < vectors; ++v) {
            V rate = step % 2 == 0 ? rowRate : columnRate[v];
            orbitStep(rate, v);
            V x = orbit[v];
            V t = hn::Abs(hn::Mul(hn::Sub(one, hn::Add(x, x)), rate));
            V term = stored(d, t);
            M quick = roundingHolds(d, t, term);
            term = hn::IfThenElse(hn::Eq(term, zero), floor, term);
            V l = ln(d, term);
            V s = hn::Add(l, runningSum[v]);
            quick = hn::And(quick, quickLogSum(d, l, s));
            V sum = stored(d, s);
            M positive = hn::Gt(sum, zero);
            V divided = stored(d, hn::Mul(sum, scale));
            M outOfRange = hn::AndNot(positive, hn::Le(divided, sumBound));
            undone[v] = hn::Or(undone[v], hn::Or(hn::Not(quick), outOfRange));
            runningSum[v] = hn::IfThenElse(undone[v], zero, hn::IfThenElse(positive, sum, divided));
            positiveLast[v] = positive;
        }
        if (step % 16 == 0 && allUndone()) return;
    }

    HWY_ALIGN double sums[vectors * HWY_MAX_BYTES / sizeof(double)];
    HWY_ALIGN double undoneOut[vectors * HWY_MAX_BYTES / sizeof(double)];
    HWY_ALIGN double positiveOut[vectors * HWY_MAX_BYTES / sizeof(double)];
    for (int v = 0; v < vectors; ++v) {
        hn::Store(runningSum[v], d, sums + v * n);
        hn::Store(hn::IfThenElseZero(undone[v], one), d, undoneOut + v * n);
        hn::Store(hn::IfThenElseZero(positiveLast[v], one), d, positiveOut + v * n);
    }
    for (int i = 0; i < vectors * n && first + i < p.count; ++i) {
        int point = first + i;
        p.done[point] = undoneOut[i] == 0;
        float sum = static_cast<float>(sums[i]);
        p.sums[point] = sum;
        // The colour rule of the last step; the sum is at most 0 and in range.
        auto scaled = static_cast<int32_t>(std::lrint(-double(sum) * 1000.0));
        p.colours[point] = positiveOut[i] != 0 ? int16_t{0} : static_cast<int16_t>(scaled % 255 + 1);
    }
}

void computeInLanesHere(const LanePoints& p) {
    const int groupPoints = vectors * static_cast<int>(hn::Lanes(D()));
    for (int first = 0; first < p.count; first += groupPoints) {
        for (int i = first; i < std::min(first + groupPoints, p.count); ++i) p.done[i] = false;
        runGroup(p, first);
    }
}

void lnInLanesHere(const float* values, double* logs, int count) {
    D d;
    const int n = static_cast<int>(hn::Lanes(d));
    HWY_ALIGN double buffer[HWY_MAX_BYTES / sizeof(double)];
    for (int first = 0; first < count; first += n) {
        for (int i = 0; i < n; ++i) buffer[i] = values[std::min(first + i, count - 1)];
        hn::Store(ln(d, hn::Load(d, buffer)), d, buffer);
        for (int i = 0; i < n && first + i < count; ++i) logs[first + i] = buffer[i];
    }
}

}  // namespace HWY_NAMESPACE
}  // namespace pointLanes
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace pointLanes {
#if KALMERON_LANES_STATIC
void computeInLanes(const LanePoints& points) { HWY_STATIC_DISPATCH(computeInLanesHere)(points); }
void lnInLanes(const float* values, double* logs, int count) { HWY_STATIC_DISPATCH(lnInLanesHere)(values, logs, count); }
#else
HWY_EXPORT(computeInLanesHere);
HWY_EXPORT(lnInLanesHere);
void computeInLanes(const LanePoints& points) { HWY_DYNAMIC_DISPATCH(computeInLanesHere)(points); }
void lnInLanes(const float* values, double* logs, int count) { HWY_DYNAMIC_DISPATCH(lnInLanesHere)(values, logs, count); }
#endif
}  // namespace pointLanes

void computeInLanes(const LanePoints& points) { pointLanes::computeInLanes(points); }
void lnInLanes(const float* values, double* logs, int count) { pointLanes::lnInLanes(values, logs, count); }

std::vector<int64_t> laneTargets() {
#if KALMERON_LANES_STATIC
    return {HWY_STATIC_TARGET};
#else
    return hwy::SupportedAndGeneratedTargets();
#endif
}

void useLaneTarget([[maybe_unused]] int64_t target) {
#if !KALMERON_LANES_STATIC
    hwy::SetSupportedTargetsForTest(target);
#endif
}

std::string laneTargetName(int64_t target) { return hwy::TargetName(target); }
#endif  // HWY_ONCE
