#pragma once
// The one way into a scan: the plane, the carried state, an environment or
// a sink, and the route (route.h). Point for point what the reference scan
// gives on every route: the final colour of every point, the carried
// exponentSum and sumLimit, and the first failure at its place.
#include <concepts>

#include "renderer/fastScan/route.h"
#include "renderer/fastScan/scanSink.h"
#include "renderer/fastScan/settleTimes.h"
#include "renderer/fastScan/workerPool.h"
#include "renderer/scan/plane.h"
#include "renderer/scan/scan.h"
#include "renderer/scan/scanState.h"

namespace kalmeron {

// The scan of the derived plane on `route`, from the carried state `c`.
// The block scan's routes plot each point once, in its final colour (or,
// for the failing point, in the colour it last had), and the sink polls
// between points. On a failure the scan throws RunTimeError as the
// reference scan would, with everything before the failing point plotted,
// and `c`'s position (row, column) and carried state (exponentSum,
// sumLimit) as that scan leaves them. It blocks the calling thread until
// it ends. The workers are `pool`'s, started when first needed; on
// route.threads threads, the caller and the rest workers (no more than the
// cores, nor workers than the picture has blocks), or on as many as the
// system grants, down to the caller alone: the same outcome whichever.
// Through the lanes alone, no more than a block's work lies between two
// polls. With `times`, the block scan adds its caller's time there.
void scan(const DerivedPlane& plane, Carried& c, ScanSink& sink, const RouteChoice& route,
          WorkerPool& pool = WorkerPool::shared(), SettleTimes* times = nullptr);

// The same for an environment with poll() and plot(): the reference scan
// runs on the environment itself.
template <ScanEnv Env>
    requires(!std::derived_from<Env, ScanSink>)
void scan(const DerivedPlane& plane, Carried& c, Env& env, const RouteChoice& route,
          WorkerPool& pool = WorkerPool::shared(), SettleTimes* times = nullptr) {
    if (route.route == Route::reference) return scanPlane(plane, c, env);
    EnvSink sink(env);
    scan(plane, c, static_cast<ScanSink&>(sink), route, pool, times);
}

}  // namespace kalmeron
