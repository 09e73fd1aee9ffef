#include "renderer/fastScan/parallelScan.h"

#include "renderer/fastScan/private/blockScan.h"

namespace kalmeron {

void scanWithWorkers(RendererState& r, ScanSink& sink, unsigned threads, WorkerPool& pool) {
    scanInBlocks(r, sink, threads, pool);
}

void scanWithWorkers(RendererState& r, ScanSink& sink, unsigned threads) {
    scanWithWorkers(r, sink, threads, WorkerPool::shared());
}

void scanInLanes(RendererState& r, ScanSink& sink) { scanInBlocks(r, sink, 0, WorkerPool::shared()); }

}  // namespace kalmeron
