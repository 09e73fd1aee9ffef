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
#include "renderer/scan/plane.h"
#include "renderer/scan/scanEnv.h"
#include "renderer/scan/scanState.h"

namespace kalmeron {

// The steps of the running sum, on the sum by value: the parallel scan
// replays them from its workers' logarithms with the sum in a register.
inline float sumWithLog(float sum, TermLog t) { return logSum(t, sum, CodePlace::sumLog); }
inline bool sumIsPositive(float sum) { return sum > 0.0f; }
inline float sumDivided(float sum, int16_t limit) { return divideSingle(sum, limit, CodePlace::sumDivision); }

// The colour of a sum that is not positive, after its division. Its lanes'
// twin: colourOfSum in iteratePoint-inl.h.
inline void applyColourRule(PointState& p, float exponentSum) {
    // Exact in binary64: 24 bits times 10.
    p.scaledSum = toLong(-double(exponentSum) * 1000.0, CodePlace::scaledSum);
    constexpr CodePlace here = CodePlace::sumColour;
    p.colour = narrowToInteger(addLong(remainderOf(p.scaledSum, 255), 1, here), here);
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
void addTermToSum(Carried& c, const PointState& p, Env& env) {
    c.exponentSum = sumWithLog(c.exponentSum, lnOf(env, p.term));
}

// The point at (column, row) from the carried state, whose rates the row
// and column loops have set; `p` holds the point's own variables, for an
// environment that watches them (the overload below keeps them local).
template <ScanEnv Env>
void iteratePoint(const DerivedPlane& plane, Carried& c, PointState& p, Env& env, int16_t column, int16_t row) {
    // What the point only reads, held apart from what it writes: nothing
    // changes the plane or the rates while a point runs.
    const float orbitStart = plane.orbitStart, escapeLimit = plane.escapeLimit, firstStep = plane.entries.firstStep;
    const int16_t stepLimit = plane.stepLimit;
    CheckedArray<float, 0, 1> rate = c.rate;

    env.poll();
    p.orbit = orbitStart;

    env.poll();
    p.warmupLimit = stepLimit;
    p.step = toInteger(firstStep, CodePlace::warmupFirstStep);
    if (p.step > p.warmupLimit) goto sumStart;

warmupStep:
    env.poll();
    p.phase = remainderOf(p.step, int16_t{2});
    env.poll();
    p.orbit = orbitStep(rate.at(p.phase, CodePlace::warmupOrbit), p.orbit, CodePlace::warmupOrbit);
    env.poll();
    if (std::fabs(p.orbit) > escapeLimit) {
        p.colour = 1;
        p.orbit = orbitStart;
        goto plot;
    }
    env.poll();
    p.step = addInteger(p.step, 1, CodePlace::warmupNextStep);
    if (p.step <= p.warmupLimit) goto warmupStep;

sumStart:
    env.poll();
    c.exponentSum = 0;
    noteSumStart(env);
    env.poll();
    c.sumLimit = stepLimit;
    p.step = toInteger(firstStep, CodePlace::sumFirstStep);
    if (p.step > c.sumLimit) return;

sumStep:
    env.poll();
    p.phase = remainderOf(p.step, int16_t{2});
    p.orbit = orbitStep(rate.at(p.phase, CodePlace::sumOrbit), p.orbit, CodePlace::sumOrbit);
    env.poll();
    if (std::fabs(p.orbit) > escapeLimit) {
        p.colour = 1;
        p.orbit = orbitStart;
        goto plot;
    }
    env.poll();
    p.term = termOf(p.orbit, rate.at(p.phase, CodePlace::sumTerm), CodePlace::sumTerm);
    env.poll();
    if (p.term == 0.0f) p.term = termFloor;
    env.poll();
    addTermToSum(c, p, env);
    env.poll();
    if (sumIsPositive(c.exponentSum)) {
        env.poll();
        p.colour = 0;
        env.poll();
        goto plot;
    }
    env.poll();
    c.exponentSum = sumDivided(c.exponentSum, stepLimit);
    env.poll();
    applyColourRule(p, c.exponentSum);
    env.poll();

plot:
    env.poll();
    env.plot(column, row, p.colour);
    env.poll();
    p.step = addInteger(p.step, 1, CodePlace::sumNextStep);
    if (p.step <= c.sumLimit) goto sumStep;
}

template <ScanEnv Env>
void iteratePoint(const DerivedPlane& plane, Carried& c, Env& env, int16_t column, int16_t row) {
    PointState p{};
    iteratePoint(plane, c, p, env, column, row);
}

}  // namespace kalmeron
