#include "renderer/fastScan/parallelScan.h"

#include <algorithm>

#include "renderer/fastScan/private/blockScan.h"

namespace kalmeron {

void scanWithWorkers(RendererState& r, ScanSink& sink, unsigned threads, WorkerPool& pool) {
    // The caller is one of the threads: it settles, and computes blocks
    // ahead while it would wait. A worker more than the cores beside it
    // would only preempt it and hold up the ring.
    unsigned workers = threadsToUse(threads) - 1;
    if (threads > 1) workers = std::max(workers, 1u);  // on one core, still one to share with
    scanInBlocks(r, sink, workers, pool);
}

void scanWithWorkers(RendererState& r, ScanSink& sink, unsigned threads) {
    scanWithWorkers(r, sink, threads, WorkerPool::shared());
}

void scanInLanes(RendererState& r, ScanSink& sink) { scanInBlocks(r, sink, 0, WorkerPool::shared()); }

}  // namespace kalmeron
