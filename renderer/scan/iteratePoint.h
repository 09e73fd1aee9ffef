#pragma once
// One point of the scan: the warm-up loop, then the sum loop that turns the
// running sum of log|derivative| into a colour and plots it at every step.
// The two loops are alike on purpose: each keeps its own lines, polls and error places.
// Written once for any environment that can poll and plot, so that the
// interactive program and headless workers run the very same arithmetic.
// Each `env.poll()` stands at the start of a source line of the renderer.
#include <cmath>

#include "renderer/scan/codePlaces.h"
#include "renderer/model/logSum.h"
#include "renderer/scan/scanEnv.h"

namespace kalmeron {

// The steps of the running sum, on the sum by value: the parallel scan
// replays them from its workers' logarithms with the sum in a register.
inline float sumWithLog(float sum, TermLog t) { return logSum(t, sum, CodePlace::sumLog); }
inline bool sumIsPositive(float sum) { return sum > 0.0f; }
inline float sumDivided(float sum, int16_t limit) { return divideSingle(sum, limit, CodePlace::sumDivision); }

// The colour of a sum that is not positive, after its division. Its lanes'
// twin: colourOfSum in iteratePoint-inl.h.
inline void applyColourRule(RendererState& r) {
    // Exact in binary64: 24 bits times 10.
    r.scaledSum = toLong(-double(r.exponentSum) * 1000.0, CodePlace::scaledSum);
    constexpr CodePlace here = CodePlace::sumColour;
    r.colour = narrowToInteger(addLong(remainderOf(r.scaledSum, 255), 1, here), here);
}

// The optional hooks of scanEnv.h: without them nothing watches the sum
// loop and the logarithm is termLog's.
template <ScanEnv Env>
void noteSumStart(Env& env) {
    if constexpr (WatchesSumStart<Env>) env.sumStarts();
}

template <ScanEnv Env>
TermLog lnOf(Env& env, float term) {
    if constexpr (SuppliesLogs<Env>)
        return env.lnOf(term);
    else
        return termLog(term);
}

// The sum step; the logarithm comes through the environment when it watches.
template <ScanEnv Env>
void addTermToSum(RendererState& r, Env& env) {
    r.exponentSum = sumWithLog(r.exponentSum, lnOf(env, r.term));
}

template <ScanEnv Env>
void iteratePoint(RendererState& r, Env& env, int16_t column, int16_t row) {
    env.poll();
    r.orbit = r.orbitStart;

    env.poll();
    r.warmupLimit = r.stepLimit;
    r.step = toInteger(r.firstStep, CodePlace::warmupFirstStep);
    if (r.step > r.warmupLimit) goto sumStart;

warmupStep:
    env.poll();
    r.phase = remainderOf(r.step, int16_t{2});
    env.poll();
    r.orbit = orbitStep(r.rate.at(r.phase, CodePlace::warmupOrbit), r.orbit, CodePlace::warmupOrbit);
    env.poll();
    if (std::fabs(r.orbit) > r.escapeLimit) {
        r.colour = 1;
        r.orbit = r.orbitStart;
        goto plot;
    }
    env.poll();
    r.step = addInteger(r.step, 1, CodePlace::warmupNextStep);
    if (r.step <= r.warmupLimit) goto warmupStep;

sumStart:
    env.poll();
    r.exponentSum = 0;
    noteSumStart(env);
    env.poll();
    r.sumLimit = r.stepLimit;
    r.step = toInteger(r.firstStep, CodePlace::sumFirstStep);
    if (r.step > r.sumLimit) return;

sumStep:
    env.poll();
    r.phase = remainderOf(r.step, int16_t{2});
    r.orbit = orbitStep(r.rate.at(r.phase, CodePlace::sumOrbit), r.orbit, CodePlace::sumOrbit);
    env.poll();
    if (std::fabs(r.orbit) > r.escapeLimit) {
        r.colour = 1;
        r.orbit = r.orbitStart;
        goto plot;
    }
    env.poll();
    r.term = termOf(r.orbit, r.rate.at(r.phase, CodePlace::sumTerm), CodePlace::sumTerm);
    env.poll();
    if (r.term == 0.0f) r.term = termFloor;
    env.poll();
    addTermToSum(r, env);
    env.poll();
    if (sumIsPositive(r.exponentSum)) {
        env.poll();
        r.colour = 0;
        env.poll();
        goto plot;
    }
    env.poll();
    r.exponentSum = sumDivided(r.exponentSum, r.stepLimit);
    env.poll();
    applyColourRule(r);
    env.poll();

plot:
    env.poll();
    env.plot(column, row, r.colour);
    env.poll();
    r.step = addInteger(r.step, 1, CodePlace::sumNextStep);
    if (r.step <= r.sumLimit) goto sumStep;
}

}  // namespace kalmeron
