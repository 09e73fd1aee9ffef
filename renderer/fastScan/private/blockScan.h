#pragma once
// The block scan: the parallel scan's points computed ahead in blocks and
// settled in scan order, point for point what the reference scan gives.
// Workers and the caller compute blocks into the ring's slots (blockRing.h);
// the caller settles them in scan order (blockSettler.h). The protocol, and
// what each part must keep for the picture to stay exact, are in
// renderer/fastScan/README.md.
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
