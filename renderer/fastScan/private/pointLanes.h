#pragma once
// Points of one row in SIMD lanes. A row's points share its rate and run
// the same steps, so they go in lockstep and differ in the column rate and
// the orbit alone. A lane keeps its point when every rounding takes the
// quick test and nothing fails; it covers escapes, in the warm-up and in
// the sum loop, as the scalar worker records them. Any other point is left,
// for the scalar code to compute with all its semantics.
#include <cstdint>

#include "renderer/fastScan/private/sumStep.h"

namespace kalmeron {

enum class LaneOutcome : uint8_t {
    left,     // not computed: the scalar code takes it
    summed,   // it ran its sum loop afresh from a zero sum
    escaped,  // its orbit escaped in the warm-up
};

struct LanePoints {
    float rowRate, orbitStart, escapeLimit;
    int16_t firstStep;  // the first step, from 0 up to stepLimit
    int16_t stepLimit;  // a power of two below 32767
    int count;
    const float* columnRates;
    // A warm-up escape's sum steps, run from a zero sum and kept, each
    // point's at sumSteps + point * sumStepRoom; without them an escape
    // ends at its escape step.
    bool keepSumSteps;
    int sumStepRoom;
    SumStep* sumSteps;
    // Out, for each point. Summed: the sum it leaves and its last colour.
    // Escaped: its escape step; with its sum steps kept, also the sum it
    // leaves from its zero start, the colour of its last step, the sum
    // steps run (those that escaped again included) and those kept.
    LaneOutcome* outcomes;
    float* sums;
    int16_t* colours;
    int16_t* escapeSteps;
    uint16_t* steps;
    uint16_t* terms;
};

void computeInLanes(const LanePoints& points);

// Whether the lanes may take a plane's points at all.
inline bool lanesFit(int16_t firstStep, int16_t stepLimit) {
    return firstStep >= 0 && firstStep <= stepLimit && stepLimit < 32767 && stepLimit > 0 &&
           (stepLimit & (stepLimit - 1)) == 0;
}

}  // namespace kalmeron
