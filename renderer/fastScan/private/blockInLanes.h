#pragma once
// The lanes adapter: a block's points in SIMD lanes, row by row, and what
// the lanes give made into the point records the scalar worker would make.
// The points the lanes leave, and those whose rates fail, go the scalar way
// (computePoint). The lanes write a warm-up escape's sum steps where
// computePoint would.
#include <cstdint>

#include "renderer/fastScan/private/pointLanes.h"
#include "renderer/fastScan/private/pointRecord.h"
#include "renderer/scan/plane.h"

namespace kalmeron {

constexpr int blockPoints = 64;  // the consecutive points a block holds, in scan order

struct LaneResults {
    bool keepSumSteps;
    LaneOutcome outcomes[blockPoints];
    float sums[blockPoints];
    int16_t colours[blockPoints];
    int16_t escapeSteps[blockPoints];
    uint16_t steps[blockPoints];
    uint16_t terms[blockPoints];
};

// The first step as the lanes take it; -1, which they refuse, outside 0 to 32767.
int16_t firstLaneStep(const DerivedPlane& plane);

// The `count` points from `first` in scan order of the derived plane (no
// more than blockPoints), each point's sum steps at sumSteps + i * maxSumSteps.
void computeRowsInLanes(const DerivedPlane& plane, int first, int count, bool keepSumSteps, SumStep* sumSteps,
                        LaneResults& out);

// Whether the lanes' point i stands as computePoint would record it, when
// sum steps are wanted or not.
bool laneResultFits(const LaneResults& lanes, int i, bool wantSumSteps);

// What computePoint records for a point the lanes took.
void takeLaneResult(const LaneResults& lanes, int i, PointRecord& record);

}  // namespace kalmeron
