#pragma once
// The block scan: the parallel scan's points computed ahead in blocks and
// settled in scan order, point for point what the reference scan gives.
//
// - Workers compute every point ahead, from a zero sum, in blocks of
//   consecutive points (computePoint, or the lanes through blockInLanes.h).
// - The calling thread settles the points in scan order: it works out each
//   point's final colour and the carried state, replaying a warm-up
//   escape's sum steps from the carried sum and limit (replay), and hands
//   a block's colours to the sink a row at a time (plotSettled), which
//   polls between points as the environment wants.
// - A block's head is its points up to the first that starts a fresh sum.
//   Everything after that point no longer depends on earlier blocks, so the
//   worker settles it itself; the caller settles only the head.
// - While the carried sum is positive and stays inside its binade, a
//   record's kept steps add a whole number of units that depends on its
//   logarithms and the binade alone (binadeSteps.h): the worker composes
//   them into a run for the binades the sum is likely in (guessed from the
//   blocks before), and the whole head into one, and the caller takes a run
//   in O(1) where the true carried sum lets it, composes one itself (in
//   lanes) for a binade not guessed, and replays the steps otherwise.
// - On one thread the caller computes each block itself, just as a worker
//   would, then settles it: the lanes' speed without a second thread, and
//   only a block's work between two polls.
//
// Hand-off (blockRing.h): workers claim blocks from a counter and compute
// each into a slot of their own, taken in turn, that the block's place in a
// ring names; a place is free again once the caller has settled the block a
// ring before, a slot once the block last in it is settled. The caller is
// one of the scan's threads: where the block it would settle next is not
// ready, it claims and computes the next free one itself. No thread spins
// for long: the caller spins a few microseconds, then sleeps on the kernel
// until the one block it waits for, and a worker wakes it only then; a
// worker that finds the ring full sleeps at once, until a quarter of the
// ring is free. A block the caller has waited for several blocks' time is
// late (its worker preempted, most likely): the caller computes it itself
// rather than hold up the ring, and the worker's copy, when it comes, is
// dropped. The threads live in one pool for the whole process. A scan takes
// the workers the system grants, down to none: then the caller computes the
// blocks itself, as on one thread.
#include "renderer/fastScan/scanSink.h"
#include "renderer/fastScan/settleTimes.h"
#include "renderer/fastScan/workerPool.h"
#include "renderer/scan/plane.h"
#include "renderer/scan/scanState.h"

namespace kalmeron {

// The scan in blocks, computed by `workers` threads of `pool` or, with
// none, by the caller; as scan (parallelScan.h) describes it.
// Short of memory for the ring, it takes fewer workers, then none, then the
// reference scan, which needs no ring: the same points whichever. With
// `times`, the caller's time is added there.
void scanInBlocks(const DerivedPlane& plane, Carried& r, ScanSink& sink, unsigned workers, WorkerPool& pool,
                  SettleTimes* times = nullptr);

// The share of points the lanes leave to the scalar code, from `blocks`
// blocks spread over the picture, each computed as for the scan. Throws
// std::bad_alloc when there is no room for a block.
double scalarShareInLanes(const DerivedPlane& plane, int blocks);

}  // namespace kalmeron
