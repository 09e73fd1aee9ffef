#pragma once
// One point of the fast scan as a worker computes it ahead, from a zero sum,
// and its replay: the point finished as the reference scan would finish it
// from the carried state. Both single-threaded; the block scan runs the
// first on its workers and the second on the caller, in scan order.
//
// A point depends on the points before it only through exponentSum and
// sumLimit, and only when its orbit escapes in the warm-up (a warm-up
// escape): its sum loop then goes on from the carried sum, up to the
// carried limit, instead of starting afresh. Its orbit, terms and
// logarithms do not depend on that sum. So a worker keeps the logarithm of
// every later sum step of a warm-up escape, and the replay runs those steps
// from the carried sum and limit: a few binary64 operations a step, the sum
// in a register. Steps that escape again leave the sum alone: only the
// others are kept. The worker ran the same steps from a zero sum and kept
// its sum after each; each step is a function of the sum before it alone,
// so once the replayed sum equals the worker's after the same step, the
// rest is the worker's run, and the replay takes its end. Dividing by 256
// makes the two meet within a few steps.
#include <cstdint>

#include "failure/runTimeError.h"
#include "renderer/fastScan/private/binadeSteps.h"
#include "renderer/fastScan/private/sumStep.h"
#include "renderer/scan/plane.h"
#include "renderer/scan/scanState.h"

namespace kalmeron {

constexpr int maxSumSteps = 256;  // a warm-up escape at step k >= 0 leaves steps k+1 to 256
// The binades a block's records are composed for: those the carried sum is
// likely in when the caller comes to them.
constexpr int likelyBinades = 3;

struct Settled {
    int16_t colour;  // what the point is left showing; -1 if never plotted
    bool fails;
};

struct PointRecord {
    bool escaped;       // a warm-up escape: the sum loop goes on from the carried state
    bool sumStarted;    // the sum loop started afresh (from a zero sum)
    bool failed;
    bool failedAtRow;   // the failure was the row value's store, before the point
    RunTimeError error;
    int16_t escapeStep;
    int16_t colour;     // not escaped: the colour plotted last, -1 for none
    float exponentSum;  // not escaped: the sum the point leaves
    uint16_t steps;     // escaped: sum steps run, those that escaped again included
    uint16_t terms;     // escaped: the SumSteps kept, those that did not
    int16_t lastColour; // escaped: the colour of the last step run
    bool stepsSkipped;  // escaped: its sum steps were left out (the carried limit was likely 0)
    // Settled on the worker, for points after the block's first fresh sum.
    Settled settled;
    float settledSum;
    // Escaped, its steps kept, without a failure: its kept steps laid out
    // for runInLanes (segmentLength long), composed for the block's likely
    // binades, and the colour it is left showing where its sum stays
    // positive (0 if its last step kept the sum, 1 if it escaped again).
    int16_t segmentLength = -1;  // -1: not laid out
    BinadeRun runs[likelyBinades];
    int16_t positiveColour;
};

// The point at `index` in scan order of the derived plane, from a zero sum;
// a warm-up escape's kept sum steps go to sumSteps (room for maxSumSteps).
// Until some point has started a sum loop, sumLimit is 0 and a warm-up
// escape ends its point: without `wantSumSteps` its sum steps, which would
// be work for nothing, are left out (stepsSkipped).
void computePoint(const DerivedPlane& plane, int index, PointRecord& record, SumStep* sumSteps, bool wantSumSteps);

// Finishes the point as the reference scan would, from the carried state
// (exponentSum, sumLimit), which it updates as that scan does. A
// record whose steps were skipped stands only where the carried limit ends
// the point at its escape (escapeStep + 1 > sumLimit).
Settled replay(const DerivedPlane& plane, Carried& c, const PointRecord& record, const SumStep* sumSteps);

// Whether the record's replay can take its composed runs: an escape, its
// steps kept, no failure. From a carried limit of escapeStep + steps up,
// the replay runs every step it kept.
bool composable(const PointRecord& record);

// Lays out a composable record's kept steps at `segmented` (room for
// segmentedRoom) and composes them for each of `binades` (0: none); no
// runs for any other record.
void composeRuns(PointRecord& record, const SumStep* sumSteps, double* segmented,
                 const uint32_t (&binades)[likelyBinades]);

// The replay at once, where the record's steps compose in the binade of
// the carried sum and stay inside it: the same colour, sum and limit as
// replay. It takes the run composed for that binade, or composes one from
// `segmented`. False, with `c` untouched, where no run holds.
bool replayComposed(Carried& c, const PointRecord& record, const double* segmented, Settled& settled);

}  // namespace kalmeron
