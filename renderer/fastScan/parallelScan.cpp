#include "renderer/fastScan/parallelScan.h"

#include <algorithm>

#include "renderer/fastScan/private/blockScan.h"
#include "renderer/fastScan/routeChoice.h"

namespace kalmeron {

void scan(const DerivedPlane& plane, Carried& c, ScanSink& sink, const RouteChoice& route, WorkerPool& pool,
          SettleTimes* times) {
    unsigned workers = 0;
    switch (route.route) {
    case Route::reference: scanPlane(plane, c, sink); return;
    case Route::lanes: break;
    case Route::workers:
        // The caller is one of the threads: it settles, and computes blocks
        // ahead while it would wait. A worker more than the cores beside it
        // would only preempt it and hold up the ring.
        workers = threadsToUse(route.threads) - 1;
        if (route.threads > 1) workers = std::max(workers, 1u);  // on one core, still one to share with
        break;
    }
    scanInBlocks(plane, c, sink, workers, pool, times);
}

}  // namespace kalmeron
