#pragma once
// The scan on every core, point for point what the sequential scan gives:
// the final colour of every point, the carried exponentSum and sumLimit,
// and the first failure at its place.
#include "renderer/fastScan/routeChoice.h"
#include "renderer/fastScan/scanSink.h"
#include "renderer/fastScan/workerPool.h"
#include "renderer/scan/rendererState.h"
#include "renderer/scan/scan.h"

namespace kalmeron {

// The parallel scan proper; needs workersCanShare. `r` holds the derived plane
// (derivePlane has run). Each point is plotted once, in its final colour
// (or, for the failing point, in the colour it last had); the sink polls
// between points. On a failure it throws RunTimeError as the sequential scan
// would, with everything before the failing point plotted, and `r`'s
// position (row, column) and carried state (exponentSum, sumLimit) as that
// scan leaves them. Blocks the calling thread until the scan ends; the
// worker threads start when first needed and stay until the process ends.
// It runs on `threads` threads, the caller and threads - 1 workers (no more
// than the cores, nor workers than the picture has blocks), or on as many
// as the system grants, down to the caller alone: the same outcome whichever.
void scanWithWorkers(RendererState& r, ScanSink& sink, unsigned threads);
// The same on a pool of one's own instead of the process's.
void scanWithWorkers(RendererState& r, ScanSink& sink, unsigned threads, WorkerPool& pool);

// The parallel scan's blocks on the calling thread alone, with the same
// outcome as scanWithWorkers; needs lanesTakePlane. It computes a block of
// points through the lanes, then settles it, and so on: the sink polls
// between points, and no more than a block's work lies between two polls.
void scanInLanes(RendererState& r, ScanSink& sink);

// The scan for an environment with poll() and plot(), on the threads of
// threadsToUse(threads): on the workers where they can share it and it is
// worth sharing; else through the lanes on the calling thread where they
// take the plane and beat the sequential scan; otherwise the sequential
// scan on the environment itself.
template <ScanEnv Env>
void scanOnCores(RendererState& r, Env& env, unsigned threads) {
    threads = threadsToUse(threads);
    EnvSink sink(env);
    if (workersCanShare(r, threads) && worthSharing(r))
        scanWithWorkers(r, sink, threads);
    else if (lanesTakePlane(r) && worthLanesAlone(r))
        scanInLanes(r, sink);
    else
        scanPlane(r, env);
}

}  // namespace kalmeron
