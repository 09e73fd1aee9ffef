#pragma once
// The scan on every core, point for point what the sequential scan gives:
// the final colour of every point, the carried exponentSum and sumLimit,
// and the first failure at its place.
#include <cstdint>

#include "renderer/scan/RendererState.h"
#include "renderer/scan/scan.h"
#include "renderer/fastScan/workerPool.h"

namespace kalmeron {

// Where the settled points go, on the calling thread, in scan order.
struct ScanSink {
    virtual ~ScanSink() = default;
    virtual void poll() = 0;  // between points; may throw to stop the scan
    virtual void plot(int16_t column, int16_t row, int16_t colour) = 0;
};

// The threads a scan of `threads` keeps: no more than the cores this process
// may run on (more would only wait for them, each with its share of the
// ring), and at least 1.
unsigned threadsToUse(unsigned threads);
// Whether workers can share the scan: more than one thread, and a first
// step from 0 up (below 0 the first point fails; nothing to share).
bool workersCanShare(const RendererState& r, unsigned threads);
// Whether the picture has work enough to gain from sharing, from a cheap
// estimate: a picture of few steps a point is done sooner on one thread.
bool worthSharing(const RendererState& plane);
// The parallel scan proper; needs workersCanShare. `r` holds the derived plane
// (derivePlane has run). Each point is plotted once, in its final colour
// (or, for the failing point, in the colour it last had); the sink polls
// between points. On a failure it throws RunTimeError as the sequential scan
// would, with everything before the failing point plotted, and `r`'s
// position (row, column) and carried state (exponentSum, sumLimit) as that
// scan leaves them. Blocks the calling thread until the scan ends; the
// worker threads start when first needed and stay until the process ends.
// It runs `threads` workers (no more than the picture has blocks), or as
// many as the system grants, or none, and then computes on the calling
// thread: the same outcome whichever.
void scanWithWorkers(RendererState& r, ScanSink& sink, unsigned threads);
// The same on a pool of one's own instead of the process's.
void scanWithWorkers(RendererState& r, ScanSink& sink, unsigned threads, WorkerPool& pool);

// Whether the SIMD lanes take the plane's points: a first step from 0 up to
// stepLimit, and a stepLimit that is a power of two.
bool lanesTakePlane(const RendererState& r);
// The parallel scan's blocks on the calling thread alone, with the same
// outcome as scanWithWorkers; needs lanesTakePlane. It computes a block of
// points through the lanes, then settles it, and so on: the sink polls
// between points, and no more than a block's work lies between two polls.
void scanInLanes(RendererState& r, ScanSink& sink);
// Whether the lanes on the calling thread alone beat the sequential scan
// there: whether they take most of the points of a few blocks spread over
// the picture. A point they leave goes the scalar way with the blocks'
// bookkeeping besides, slower than in the sequential scan. Even a cheap
// picture gains when the lanes take it.
bool worthLanesAlone(const RendererState& plane);

// The scan for an environment with poll() and plot(), on the threads of
// threadsToUse(threads): on the workers where they can share it and it is
// worth sharing; else through the lanes on the calling thread where they
// take the plane and beat the sequential scan; otherwise the sequential
// scan on the environment itself.
template <ScanEnv Env>
void scanOnCores(RendererState& r, Env& env, unsigned threads) {
    threads = threadsToUse(threads);
    struct EnvSink : ScanSink {
        explicit EnvSink(Env& e) : env(e) {}
        Env& env;
        void poll() override { env.poll(); }
        void plot(int16_t x, int16_t y, int16_t colour) override { env.plot(x, y, colour); }
    };
    EnvSink sink(env);
    if (workersCanShare(r, threads) && worthSharing(r))
        scanWithWorkers(r, sink, threads);
    else if (lanesTakePlane(r) && worthLanesAlone(r))
        scanInLanes(r, sink);
    else
        scanPlane(r, env);
}

}  // namespace kalmeron
