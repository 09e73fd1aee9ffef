#pragma once
// Points of one row in SIMD lanes: the common case only. A row's points
// share its rate and run the same steps, so they go in lockstep and differ
// in the column rate and the orbit alone. A lane keeps its point when every
// step takes the quick rounding test and nothing else happens: no escape,
// no undecided rounding, no failure. Any other point is left undone, for the
// scalar code to compute with all its semantics.
#include <cstdint>

struct LanePoints {
    float rowRate, orbitStart, escapeLimit;
    int16_t firstStep;  // the first step, from 0 up to stepLimit
    int16_t stepLimit;  // a power of two below 32767
    int count;
    const float* columnRates;
    // Out, for each point: whether it is done, and then its sum and last colour.
    bool* done;
    float* sums;
    int16_t* colours;
};

void computeInLanes(const LanePoints& points);

// Whether the lanes may take a plane's points at all.
inline bool lanesFit(int16_t firstStep, int16_t stepLimit) {
    return firstStep >= 0 && firstStep <= stepLimit && stepLimit < 32767 && stepLimit > 0 &&
           (stepLimit & (stepLimit - 1)) == 0;
}
