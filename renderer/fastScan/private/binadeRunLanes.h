#pragma once
// A record's kept steps composed for one binade in SIMD lanes: the replay's
// steps within a binade (binadeSteps.h) cost the caller a chain of integer
// additions a step; composed, a run costs a few vector operations for
// several steps, and once composed it is O(1) from any sum it holds for.
// The steps are laid out in runSegments segments of consecutive steps, a
// lane running each: each keeps its own running sum and its least and
// greatest, and the segments then compose one after another.
#include <cstdint>

#include "renderer/fastScan/private/binadeSteps.h"
#include "renderer/fastScan/private/sumStep.h"

namespace kalmeron {

constexpr int runSegments = 8;
// The most steps a segment holds: a record keeps at most 256.
constexpr int segmentRoom = 32;
constexpr int segmentedRoom = runSegments * segmentRoom;

// The logarithms of `count` steps (at most runSegments * segmentRoom) laid
// out for runInLanes: step l * length + j at j * runSegments + l, the room
// past the last step holding 0, a step that adds nothing and takes every
// test. Returns the segments' length.
int layOutSegments(const SumStep* steps, int count, double* segmented);

// runWithinBinade of the steps laid out, `length` from layOutSegments: the
// same run, bit for bit.
BinadeRun runInLanes(const double* segmented, int length, uint32_t biased);

}  // namespace kalmeron
