// The lanes' kernels, compiled once for each instruction set Highway
// dispatches to (or for the build's own alone, where it chooses statically):
// a row's warm-up and its sum steps, with the model's rules in lanes (the
// -inl.h twins of its scalar rules). Every operation is the scalar code's,
// in the same order and in binary64, so the lanes give the same bits on
// every target; nothing here fuses.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "renderer/fastScan/private/pointLanes.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>
// Before the lanes' rules: the binary64 operations they name, where Highway lacks them.
#include "renderer/fastScan/private/wasmDoubles-inl.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "renderer/fastScan/private/pointLanes.h"
#include "renderer/model/logSum-inl.h"
#include "renderer/model/numericModel-inl.h"
#include "renderer/model/singleLog-inl.h"
#include "renderer/model/singleRounding-inl.h"
#include "renderer/scan/scanState.h"
#include "renderer/scan/iteratePoint-inl.h"

HWY_BEFORE_NAMESPACE();
namespace kalmeron {
namespace HWY_NAMESPACE {

// Several vectors at once: each step's chain is long, the vectors
// independent. AVX-512 holds its masks in eight mask registers, which four
// vectors' masks overflow into memory: there two do best (laneBench).
constexpr int vectors = HWY_TARGET == HWY_AVX3 ? 2 : 4;
// Points a pass holds at most; a longer row goes in pieces.
constexpr int piecePoints = 64;

// Where the quick test fails: a tiny value's own rule, or an exact step,
// whose single is t's own rounding unless that overflows (which the scalar
// code reports). Exact steps are common where orbits and rates have few
// bits, as in a plane's first steps: their ties are the quick test's misses.
HWY_INLINE M slowRoundingHolds(D d, V t, V single, M exact) {
    M finite = hn::Lt(hn::Abs(single), hn::Set(d, HUGE_VAL));
    return hn::Or(tinyRoundingHolds(d, t, single), hn::And(exact, finite));
}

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
            const V rate = step % 2 == 0 ? rowRate : columnRate[v];
            V t = orbitProduct(d, rate, x);
            V next = stored(d, t);
            M quick = quickOrZero(d, t);
            if (!hn::AllTrue(d, hn::Or(quick, out[v]))) [[unlikely]]
                quick = hn::Or(quick, slowRoundingHolds(d, t, next, orbitIsExact(d, rate, x)));
            M newlyLeft = hn::AndNot(out[v], hn::Not(quick));
            M newlyEscaped = hn::AndNot(out[v], hn::And(quick, hn::Gt(hn::Abs(next), escapeLimit)));
            escapeStep[v] = hn::IfThenElse(newlyEscaped, stepValue, escapeStep[v]);
            left[v] = hn::Or(left[v], newlyLeft);
            out[v] = hn::Or(out[v], hn::Or(newlyLeft, newlyEscaped));
            // A lane that is out no longer counts: its orbit runs on unread, and
            // the next step waits on no test.
            orbit[v] = next;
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
    const V sumBound = hn::Set(d, colourRuleSumBound);
    HWY_ALIGN double evenRates[vectors * HWY_MAX_BYTES / sizeof(double)];
    HWY_ALIGN double oddRates[vectors * HWY_MAX_BYTES / sizeof(double)];
    HWY_ALIGN double orbits[vectors * HWY_MAX_BYTES / sizeof(double)];
    HWY_ALIGN double lengths[vectors * HWY_MAX_BYTES / sizeof(double)];
    HWY_ALIGN double keeps[vectors * HWY_MAX_BYTES / sizeof(double)];
    // Where each lane's next kept step goes.
    SumStep* cursors[vectors * HWY_MAX_BYTES / sizeof(double)];
    for (int i = 0; i < vectors * n; ++i) {
        const SumRun& run = runs[std::min(i, count - 1)];
        // The rate of the run's first step and of the one after it.
        double rates[2] = {p.rowRate, p.columnRates[run.point]};
        evenRates[i] = rates[run.start % 2];
        oddRates[i] = rates[1 - run.start % 2];
        orbits[i] = run.orbit;
        lengths[i] = i < count ? p.stepLimit - run.start + 1 : 0;
        keeps[i] = i < count && run.keeps ? 1 : 0;
        cursors[i] = p.sumSteps + run.point * p.sumStepRoom;
    }
    V orbit[vectors], sum[vectors], length[vectors], lastKind[vectors];
    M left[vectors], keep[vectors];
    // Runs come sorted by their start, so that a vector's runs nearly always
    // all keep their steps (warm-up escapes) or none do: these skip the test.
    bool keeping[vectors];
    for (int v = 0; v < vectors; ++v) {
        orbit[v] = hn::Load(d, orbits + v * n);
        length[v] = hn::Load(d, lengths + v * n);
        keep[v] = hn::Gt(hn::Load(d, keeps + v * n), zero);
        keeping[v] = !hn::AllFalse(d, keep[v]);
        sum[v] = zero;
        lastKind[v] = hn::Set(d, lastEscaped);
        left[v] = hn::Ne(zero, zero);
    }
    V logTable[tableVectors];
    loadLogTable(d, logTable);
    const int longest = p.stepLimit - runs[0].start + 1;
    for (int j = 0; j < longest; ++j) {
        const V place = hn::Set(d, double(j));
        V next[vectors], term[vectors], l[vectors];
        M active[vectors], fine[vectors], escapes[vectors];
#pragma GCC unroll 8
        for (int v = 0; v < vectors; ++v) {
            // A lane that has left runs on, unread: its point is the scalar
            // code's, which writes its kept steps afresh.
            active[v] = hn::Gt(length[v], place);
            V x = orbit[v];
            // Loaded afresh at each step: no swap through memory.
            const V rate = hn::Load(d, (j % 2 == 0 ? evenRates : oddRates) + v * n);
            V t = orbitProduct(d, rate, x);
            next[v] = stored(d, t);
            escapes[v] = hn::Gt(hn::Abs(next[v]), escapeLimit);
            V termValue = termProduct(d, next[v], rate);
            term[v] = stored(d, termValue);
            M orbitFine = quickOrZero(d, t);
            M termFine = quickOrZeroOfMagnitude(d, termValue);
            // An escape's term is never used.
            if (!hn::AllTrue(d, hn::And(orbitFine, hn::Or(termFine, escapes[v])))) [[unlikely]] {
                orbitFine = hn::Or(orbitFine, slowRoundingHolds(d, t, next[v], orbitIsExact(d, rate, x)));
                termFine = hn::Or(termFine, slowRoundingHolds(d, termValue, term[v], termIsExact(d, next[v], rate)));
            }
            fine[v] = hn::And(orbitFine, hn::Or(escapes[v], termFine));
            term[v] = hn::IfThenElse(hn::Eq(term[v], zero), floor, term[v]);
        }
        logsOf<vectors>(d, term, l, logTable);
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
            // Not by `adds`: a lane that stops here is through, so its orbit no
            // longer counts, and the next step's orbit waits on no logarithm.
            orbit[v] = hn::IfThenElse(escapes[v], orbitStart, next[v]);
            if (!keeping[v]) continue;
            M kept = hn::And(adds, keep[v]);
            if (!hn::AllFalse(d, kept)) [[unlikely]] {
                // The singles stored as singles by the vector; each kept
                // lane's record written whole at its cursor.
                const DF df;
                HWY_ALIGN double logs[HWY_MAX_BYTES / sizeof(double)], flags[HWY_MAX_BYTES / sizeof(double)];
                HWY_ALIGN float terms[HWY_MAX_BYTES / sizeof(double)], sums[HWY_MAX_BYTES / sizeof(double)];
                hn::Store(l[v], d, logs);
                hn::Store(hn::DemoteTo(df, term[v]), df, terms);
                hn::Store(hn::DemoteTo(df, stepSum), df, sums);
                hn::Store(hn::IfThenElseZero(kept, one), d, flags);
                SumStep* const* cursor = cursors + v * n;
                for (int i = 0; i < n; ++i) {
                    if (flags[i] == 0) continue;
                    *cursor[i] = {{logs[i], terms[i]}, sums[i], static_cast<uint16_t>(j)};
                    cursors[v * n + i] = cursor[i] + 1;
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
    HWY_ALIGN double colours[vectors * HWY_MAX_BYTES / sizeof(double)];
    HWY_ALIGN double leftOut[vectors * HWY_MAX_BYTES / sizeof(double)];
    for (int v = 0; v < vectors; ++v) {
        hn::Store(sum[v], d, sums + v * n);
        // After a division the colour rule, whose range the sum is in; else 1 for an escape, 0 for a positive sum.
        V undivided = hn::IfThenElse(hn::Eq(lastKind[v], hn::Set(d, lastEscaped)), one, zero);
        hn::Store(hn::IfThenElse(hn::Eq(lastKind[v], hn::Set(d, lastDivided)), colourOfSum(d, sum[v]), undivided), d,
                  colours + v * n);
        hn::Store(hn::IfThenElseZero(left[v], one), d, leftOut + v * n);
    }
    for (int i = 0; i < count; ++i) {
        int point = runs[i].point;
        if (leftOut[i] != 0) {
            p.outcomes[point] = LaneOutcome::left;
            continue;
        }
        p.sums[point] = static_cast<float>(sums[i]);
        p.colours[point] = static_cast<int16_t>(colours[i]);
        if (runs[i].keeps) {
            p.steps[point] = static_cast<uint16_t>(p.stepLimit - runs[i].start + 1);
            p.terms[point] = static_cast<uint16_t>(cursors[i] - (p.sumSteps + point * p.sumStepRoom));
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

}  // namespace HWY_NAMESPACE
}  // namespace kalmeron
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kalmeron {

#if KALMERON_LANES_STATIC
void computeInLanes(const LanePoints& points) { HWY_STATIC_DISPATCH(computeInLanesHere)(points); }
#else
HWY_EXPORT(computeInLanesHere);
void computeInLanes(const LanePoints& points) { HWY_DYNAMIC_DISPATCH(computeInLanesHere)(points); }
#endif

}  // namespace kalmeron
#endif  // HWY_ONCE
