// The lanes, compiled once for each instruction set Highway dispatches to
// (or for the build's own alone, where it chooses statically). Every
// operation is the scalar code's, in the same order and in binary64, so the
// lanes give the same bits on every target; nothing here fuses.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "renderer/fastScan/private/pointLanes.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "renderer/scan/RendererState.h"
#include "renderer/model/numericModel.h"
#include "renderer/fastScan/private/pointLanes.h"
#include "renderer/fastScan/private/pointLaneTargets.h"
#include "renderer/model/singleLog.h"

HWY_BEFORE_NAMESPACE();
namespace kalmeron::pointLanes {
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
// test gives it: nearly always. Where it does not, tinyRoundingHolds may.
HWY_INLINE M quickOrZero(D d, V t) { return hn::Or(quickRounding(d, t), hn::Eq(t, hn::Zero(d))); }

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

// singleLog::ln of singles held in binary64, operation for operation, for
// `count` vectors at once: each stage for all of them before the next, so
// that their long chains (a gather, then the series) overlap.
template <int count>
HWY_INLINE void lnOf(D d, const V* x, V* out) {
    DU du;
    using VU = hn::Vec<DU>;
    static_assert(sizeof(singleLog::Entry) == 3 * sizeof(double));
    VU bits[count], shifted[count];
    V k[count], invc[count], logcHigh[count], logcLow[count], r[count], series[count];
#pragma GCC unroll 8
    for (int v = 0; v < count; ++v) {
        bits[v] = hn::BitCast(du, x[v]);
        shifted[v] = hn::Sub(bits[v], hn::Set(du, singleLog::intervalStart));
        auto index = hn::And(hn::ShiftRight<52 - singleLog::tableBits>(shifted[v]), hn::Set(du, singleLog::entries - 1));
#if HWY_TARGET == HWY_AVX2
        // Its gathers are slow: the halves of each lane's entry, put in place.
        HWY_ALIGN uint64_t at[4];
        hn::Store(index, du, at);
        const hn::Full128<double> half;
        const double* e[4] = {&singleLog::table[at[0]].invc, &singleLog::table[at[1]].invc,
                              &singleLog::table[at[2]].invc, &singleLog::table[at[3]].invc};
        V first02 = hn::Combine(d, hn::LoadU(half, e[2]), hn::LoadU(half, e[0]));  // invc, logcHigh: lanes 0, 2
        V first13 = hn::Combine(d, hn::LoadU(half, e[3]), hn::LoadU(half, e[1]));
        V last02 = hn::Combine(d, hn::LoadU(half, e[2] + 1), hn::LoadU(half, e[0] + 1));  // logcHigh, logcLow
        V last13 = hn::Combine(d, hn::LoadU(half, e[3] + 1), hn::LoadU(half, e[1] + 1));
        invc[v] = hn::InterleaveLower(first02, first13);
        logcHigh[v] = hn::InterleaveUpper(d, first02, first13);
        logcLow[v] = hn::InterleaveUpper(d, last02, last13);
#else
        const double* entries = &singleLog::table[0].invc;
        VI at = hn::BitCast(DI(), hn::Add(hn::ShiftLeft<1>(index), index));  // three doubles an entry
        invc[v] = hn::GatherIndex(d, entries, at);
        logcHigh[v] = hn::GatherIndex(d, entries + 1, at);
        logcLow[v] = hn::GatherIndex(d, entries + 2, at);
#endif
    }
#pragma GCC unroll 8
    for (int v = 0; v < count; ++v) {
        // k, the top 12 bits of shifted as a signed number: biased, then
        // exact in binary64 from the bits (x86 has no 64-bit conversion before AVX-512).
        auto biasedK = hn::ShiftRight<52>(hn::Xor(shifted[v], hn::Set(du, uint64_t{1} << 63)));
        k[v] = hn::Sub(hn::BitCast(d, hn::Or(biasedK, hn::Set(du, uint64_t{0x4330000000000000}))),
                       hn::Set(d, 0x1p52 + 2048));
        V z = hn::BitCast(d, hn::Sub(bits[v], hn::And(shifted[v], hn::Set(du, uint64_t{0xFFF} << 52))));
        r[v] = hn::Sub(hn::Mul(z, invc[v]), hn::Set(d, 1.0));
        series[v] = hn::Set(d, 1.0 / 7);
    }
    for (double c : {-1.0 / 6, 0.2, -0.25, 1.0 / 3, -0.5}) {
#pragma GCC unroll 8
        for (int v = 0; v < count; ++v) series[v] = hn::Add(hn::Set(d, c), hn::Mul(r[v], series[v]));
    }
#pragma GCC unroll 8
    for (int v = 0; v < count; ++v) {
        V w = hn::Add(hn::Mul(k[v], hn::Set(d, singleLog::ln2High)), logcHigh[v]);
        V rest = hn::Add(hn::Add(hn::Mul(k[v], hn::Set(d, singleLog::ln2Low)), logcLow[v]),
                         hn::Mul(hn::Mul(r[v], r[v]), series[v]));
        out[v] = hn::Add(hn::Add(w, r[v]), rest);
    }
}

HWY_INLINE V ln(D d, V x) {
    V out;
    lnOf<1>(d, &x, &out);
    return out;
}

// Several vectors at once: each step's chain is long, the vectors independent.
constexpr int vectors = 4;
// Points a pass holds at most; a longer row goes in pieces.
constexpr int piecePoints = 64;

// What the warm-up leaves of a point: an escape step, or the orbit it ends
// with, or nothing (a rounding the lanes cannot take).
struct WarmupEnd {
    double orbit[piecePoints];
    double escapeStep[piecePoints];  // -1: no escape
    bool left[piecePoints];
};

// The warm-up of up to vectors * lanes points in lockstep: every point
// starts it at the first step.
void warmUp(const LanePoints& p, int first, int count, WarmupEnd& end, int at) {
    D d;
    const int n = static_cast<int>(hn::Lanes(d));
    const V one = hn::Set(d, 1.0);
    const V rowRate = hn::Set(d, p.rowRate), orbitStart = hn::Set(d, p.orbitStart);
    const V escapeLimit = hn::Set(d, p.escapeLimit);
    HWY_ALIGN double buffer[vectors * HWY_MAX_BYTES / sizeof(double)];
    // Plain arrays: a struct's implicit constructor would miss the target's attributes.
    V columnRate[vectors], orbit[vectors], escapeStep[vectors];
    M left[vectors], out[vectors];
    for (int i = 0; i < vectors * n; ++i) buffer[i] = p.columnRates[first + std::min(i, count - 1)];
    for (int v = 0; v < vectors; ++v) {
        columnRate[v] = hn::Load(d, buffer + v * n);
        orbit[v] = orbitStart;
        escapeStep[v] = hn::Set(d, -1.0);
        left[v] = hn::Ne(one, one);
        out[v] = left[v];
    }
    for (int step = p.firstStep; step <= p.stepLimit; ++step) {
        const V stepValue = hn::Set(d, double(step));
        for (int v = 0; v < vectors; ++v) {
            V x = orbit[v];
            V t = hn::Mul(hn::Mul(step % 2 == 0 ? rowRate : columnRate[v], x), hn::Sub(one, x));
            V next = stored(d, t);
            M quick = quickOrZero(d, t);
            if (!hn::AllTrue(d, hn::Or(quick, out[v]))) [[unlikely]]
                quick = hn::Or(quick, tinyRoundingHolds(d, t, next));
            M newlyLeft = hn::AndNot(out[v], hn::Not(quick));
            M newlyEscaped = hn::AndNot(out[v], hn::And(quick, hn::Gt(hn::Abs(next), escapeLimit)));
            escapeStep[v] = hn::IfThenElse(newlyEscaped, stepValue, escapeStep[v]);
            left[v] = hn::Or(left[v], newlyLeft);
            out[v] = hn::Or(out[v], hn::Or(newlyLeft, newlyEscaped));
            orbit[v] = hn::IfThenElse(out[v], orbitStart, next);
        }
        if (step % 8 == 0) {
            bool allOut = true;
            for (int v = 0; v < vectors; ++v) allOut = allOut && hn::AllTrue(d, out[v]);
            if (allOut) break;
        }
    }
    HWY_ALIGN double orbits[vectors * HWY_MAX_BYTES / sizeof(double)];
    HWY_ALIGN double steps[vectors * HWY_MAX_BYTES / sizeof(double)];
    for (int v = 0; v < vectors; ++v) {
        hn::Store(orbit[v], d, orbits + v * n);
        hn::Store(escapeStep[v], d, steps + v * n);
        hn::Store(hn::IfThenElseZero(left[v], one), d, buffer + v * n);
    }
    for (int i = 0; i < count; ++i) {
        end.orbit[at + i] = orbits[i];
        end.escapeStep[at + i] = steps[i];
        end.left[at + i] = buffer[i] != 0;
    }
}

// A run of sum steps from `start` to the step limit: the sum loop of a
// point past its warm-up, or what follows a warm-up escape.
struct SumRun {
    int point;
    int start;
    double orbit;
    bool keeps;  // a warm-up escape's: its steps are kept
};

// The last step's kind, which with the sum gives the last colour.
constexpr double lastDivided = 0, lastEscaped = 1, lastPositive = 2;

// Up to vectors * lanes runs, each lane at its own step; a lane whose run
// ends idles until the longest is through, so the runs come longest first.
void sumSteps(const LanePoints& p, const SumRun* runs, int count) {
    D d;
    const int n = static_cast<int>(hn::Lanes(d));
    const V zero = hn::Zero(d), one = hn::Set(d, 1.0);
    const V orbitStart = hn::Set(d, p.orbitStart);
    const V escapeLimit = hn::Set(d, p.escapeLimit), floor = hn::Set(d, termFloor);
    const V scale = hn::Set(d, 1.0f / static_cast<float>(p.stepLimit));
    const V sumBound = hn::Set(d, -2e6);  // well inside the colour rule's range
    HWY_ALIGN double evenRates[vectors * HWY_MAX_BYTES / sizeof(double)];
    HWY_ALIGN double oddRates[vectors * HWY_MAX_BYTES / sizeof(double)];
    HWY_ALIGN double orbits[vectors * HWY_MAX_BYTES / sizeof(double)];
    HWY_ALIGN double lengths[vectors * HWY_MAX_BYTES / sizeof(double)];
    HWY_ALIGN double keeps[vectors * HWY_MAX_BYTES / sizeof(double)];
    int points[vectors * HWY_MAX_BYTES / sizeof(double)];
    for (int i = 0; i < vectors * n; ++i) {
        const SumRun& run = runs[std::min(i, count - 1)];
        // The rate of the run's first step and of the one after it.
        double rates[2] = {p.rowRate, p.columnRates[run.point]};
        evenRates[i] = rates[run.start % 2];
        oddRates[i] = rates[1 - run.start % 2];
        orbits[i] = run.orbit;
        lengths[i] = i < count ? p.stepLimit - run.start + 1 : 0;
        keeps[i] = i < count && run.keeps ? 1 : 0;
        points[i] = run.point;
    }
    V rate[vectors], nextRate[vectors], orbit[vectors], sum[vectors], length[vectors], lastKind[vectors];
    M left[vectors], keep[vectors];
    for (int v = 0; v < vectors; ++v) {
        rate[v] = hn::Load(d, evenRates + v * n);
        nextRate[v] = hn::Load(d, oddRates + v * n);
        orbit[v] = hn::Load(d, orbits + v * n);
        length[v] = hn::Load(d, lengths + v * n);
        keep[v] = hn::Gt(hn::Load(d, keeps + v * n), zero);
        sum[v] = zero;
        lastKind[v] = hn::Set(d, lastEscaped);
        left[v] = hn::Ne(zero, zero);
    }
    int taken[vectors * HWY_MAX_BYTES / sizeof(double)] = {};
    const int longest = p.stepLimit - runs[0].start + 1;
    for (int j = 0; j < longest; ++j) {
        const V place = hn::Set(d, double(j));
        V next[vectors], term[vectors], l[vectors];
        M active[vectors], fine[vectors], escapes[vectors];
#pragma GCC unroll 8
        for (int v = 0; v < vectors; ++v) {
            active[v] = hn::AndNot(left[v], hn::Gt(length[v], place));
            V x = orbit[v];
            V t = hn::Mul(hn::Mul(rate[v], x), hn::Sub(one, x));
            next[v] = stored(d, t);
            escapes[v] = hn::Gt(hn::Abs(next[v]), escapeLimit);
            V termValue = hn::Abs(hn::Mul(hn::Sub(one, hn::Add(next[v], next[v])), rate[v]));
            term[v] = stored(d, termValue);
            M orbitFine = quickOrZero(d, t);
            M termFine = quickOrZero(d, termValue);
            // An escape's term is never used.
            if (!hn::AllTrue(d, hn::And(orbitFine, hn::Or(termFine, escapes[v])))) [[unlikely]] {
                orbitFine = hn::Or(orbitFine, tinyRoundingHolds(d, t, next[v]));
                termFine = hn::Or(termFine, tinyRoundingHolds(d, termValue, term[v]));
            }
            fine[v] = hn::And(orbitFine, hn::Or(escapes[v], termFine));
            term[v] = hn::IfThenElse(hn::Eq(term[v], zero), floor, term[v]);
            std::swap(rate[v], nextRate[v]);
        }
        lnOf<vectors>(d, term, l);
#pragma GCC unroll 8
        for (int v = 0; v < vectors; ++v) {
            V s = hn::Add(l[v], sum[v]);
            M sumFine = quickLogSum(d, l[v], s);
            V stepSum = stored(d, s);
            M positive = hn::Gt(stepSum, zero);
            V divided = stored(d, hn::Mul(stepSum, scale));
            M inRange = hn::Or(positive, hn::Gt(divided, sumBound));
            M stepFine = hn::And(fine[v], hn::Or(escapes[v], hn::And(sumFine, inRange)));
            left[v] = hn::Or(left[v], hn::AndNot(stepFine, active[v]));
            M steps = hn::And(active[v], stepFine);
            M adds = hn::AndNot(escapes[v], steps);
            stepSum = hn::IfThenElse(positive, stepSum, divided);
            sum[v] = hn::IfThenElse(adds, stepSum, sum[v]);
            V kind = hn::IfThenElse(escapes[v], hn::Set(d, lastEscaped),
                                    hn::IfThenElse(positive, hn::Set(d, lastPositive), hn::Set(d, lastDivided)));
            lastKind[v] = hn::IfThenElse(steps, kind, lastKind[v]);
            orbit[v] = hn::IfThenElse(adds, next[v], orbitStart);
            M kept = hn::And(adds, keep[v]);
            if (!hn::AllFalse(d, kept)) [[unlikely]] {
                HWY_ALIGN double logs[HWY_MAX_BYTES / sizeof(double)], terms[HWY_MAX_BYTES / sizeof(double)];
                HWY_ALIGN double sums[HWY_MAX_BYTES / sizeof(double)], flags[HWY_MAX_BYTES / sizeof(double)];
                hn::Store(l[v], d, logs);
                hn::Store(term[v], d, terms);
                hn::Store(stepSum, d, sums);
                hn::Store(hn::IfThenElseZero(kept, one), d, flags);
                for (int i = 0; i < n; ++i) {
                    if (flags[i] == 0) continue;
                    int lane = v * n + i;
                    p.sumSteps[points[lane] * p.sumStepRoom + taken[lane]++] = {
                        {logs[i], static_cast<float>(terms[i])}, static_cast<float>(sums[i]), static_cast<uint16_t>(j)};
                }
            }
        }
        if (j % 16 == 15) {
            bool allLeft = true;
            for (int v = 0; v < vectors; ++v) allLeft = allLeft && hn::AllTrue(d, left[v]);
            if (allLeft) break;
        }
    }

    HWY_ALIGN double sums[vectors * HWY_MAX_BYTES / sizeof(double)];
    HWY_ALIGN double kinds[vectors * HWY_MAX_BYTES / sizeof(double)];
    HWY_ALIGN double leftOut[vectors * HWY_MAX_BYTES / sizeof(double)];
    for (int v = 0; v < vectors; ++v) {
        hn::Store(sum[v], d, sums + v * n);
        hn::Store(lastKind[v], d, kinds + v * n);
        hn::Store(hn::IfThenElseZero(left[v], one), d, leftOut + v * n);
    }
    for (int i = 0; i < count; ++i) {
        int point = runs[i].point;
        if (leftOut[i] != 0) {
            p.outcomes[point] = LaneOutcome::left;
            continue;
        }
        float sum = static_cast<float>(sums[i]);
        p.sums[point] = sum;
        int16_t colour = kinds[i] == lastEscaped ? int16_t{1} : int16_t{0};
        if (kinds[i] == lastDivided) {
            // The colour rule; the sum is at most 0 and in range.
            auto scaled = static_cast<int32_t>(std::lrint(-double(sum) * 1000.0));
            colour = static_cast<int16_t>(scaled % 255 + 1);
        }
        p.colours[point] = colour;
        if (runs[i].keeps) {
            p.steps[point] = static_cast<uint16_t>(p.stepLimit - runs[i].start + 1);
            p.terms[point] = static_cast<uint16_t>(taken[i]);
        }
    }
}

void computePiece(const LanePoints& p, int first, int count) {
    const int groupPoints = vectors * static_cast<int>(hn::Lanes(D()));
    WarmupEnd warmup;
    for (int at = 0; at < count; at += groupPoints) warmUp(p, first + at, std::min(groupPoints, count - at), warmup, at);
    SumRun runs[piecePoints];
    int runCount = 0;
    for (int i = 0; i < count; ++i) {
        int point = first + i;
        p.outcomes[point] = LaneOutcome::left;
        if (warmup.left[i]) continue;
        if (warmup.escapeStep[i] < 0) {
            p.outcomes[point] = LaneOutcome::summed;
            runs[runCount++] = {point, p.firstStep, warmup.orbit[i], false};
            continue;
        }
        auto escapeStep = static_cast<int>(warmup.escapeStep[i]);
        if (p.keepSumSteps && p.stepLimit - escapeStep > p.sumStepRoom) continue;
        p.outcomes[point] = LaneOutcome::escaped;
        p.escapeSteps[point] = static_cast<int16_t>(escapeStep);
        // As an escape ends without sum steps.
        p.sums[point] = 0;
        p.colours[point] = 0;
        p.steps[point] = 0;
        p.terms[point] = 0;
        if (p.keepSumSteps && escapeStep < p.stepLimit) runs[runCount++] = {point, escapeStep + 1, p.orbitStart, true};
    }
    // Longest first, so that the runs a group holds end close together; of
    // equal runs, the earlier point first. Not stable_sort: it takes a
    // buffer from the heap on every call, on every worker.
    std::sort(runs, runs + runCount, [](const SumRun& a, const SumRun& b) {
        return a.start < b.start || (a.start == b.start && a.point < b.point);
    });
    for (int at = 0; at < runCount; at += groupPoints) sumSteps(p, runs + at, std::min(groupPoints, runCount - at));
}

void computeInLanesHere(const LanePoints& p) {
    for (int first = 0; first < p.count; first += piecePoints) computePiece(p, first, std::min(piecePoints, p.count - first));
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
}  // namespace kalmeron::pointLanes
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kalmeron::pointLanes {
#if KALMERON_LANES_STATIC
void computeInLanes(const LanePoints& points) { HWY_STATIC_DISPATCH(computeInLanesHere)(points); }
void lnInLanes(const float* values, double* logs, int count) { HWY_STATIC_DISPATCH(lnInLanesHere)(values, logs, count); }
#else
HWY_EXPORT(computeInLanesHere);
HWY_EXPORT(lnInLanesHere);
void computeInLanes(const LanePoints& points) { HWY_DYNAMIC_DISPATCH(computeInLanesHere)(points); }
void lnInLanes(const float* values, double* logs, int count) { HWY_DYNAMIC_DISPATCH(lnInLanesHere)(values, logs, count); }
#endif
}  // namespace kalmeron::pointLanes

namespace kalmeron {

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

}  // namespace kalmeron
#endif  // HWY_ONCE
