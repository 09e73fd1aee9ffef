#include "renderer/fastScan/parallelScan.h"

#include <algorithm>

#include "platform/cores.h"
#include "renderer/fastScan/private/blockScan.h"

namespace kalmeron {

void scanWithWorkers(RendererState& r, ScanSink& sink, unsigned threads, WorkerPool& pool) {
    // The caller settles beside the workers: on every core one worker too
    // many, and the caller, preempted, holds up the ring while they spin.
    unsigned workers = std::min(threads, std::max(1u, usableCores() - 1));
    scanInBlocks(r, sink, workers, pool);
}

void scanWithWorkers(RendererState& r, ScanSink& sink, unsigned threads) {
    scanWithWorkers(r, sink, threads, WorkerPool::shared());
}

void scanInLanes(RendererState& r, ScanSink& sink) { scanInBlocks(r, sink, 0, WorkerPool::shared()); }

}  // namespace kalmeron
