#pragma once
// The block scan's hand-off between threads (blockScan.h): the ring of
// slots the blocks in flight use, workers claiming blocks from a counter,
// the caller settling them in order, and the waits on either side. What a
// block holds and how it is settled is the settler's (blockSettler.h).
#include <atomic>
#include <vector>

#include "renderer/fastScan/private/blockScan.h"
#include "renderer/fastScan/private/blockSettler.h"

namespace kalmeron {

// With workers, they compute the blocks ahead while the caller settles;
// with none, the caller computes each block itself just before settling it.
class BlockRing {
public:
    // As many workers as asked and the pool grants, and no more than the
    // picture has blocks; the ring holds four blocks a worker. Throws
    // std::bad_alloc, before any worker starts, if the ring cannot be had.
    // The scan starts from a carried `startSum`.
    BlockRing(const DerivedPlane& plane, float startSum, unsigned workers, WorkerPool& pool);
    ~BlockRing();

    void settle(Carried& r, ScanSink& sink, SettleTimes* times);

    // The share of points the lanes leave to the scalar code, from `blocks`
    // blocks spread over the picture, each computed as for the scan.
    double scalarShare(int blocks) { return settler_.scalarShare(blocks); }

private:
    // Which block a slot holds, once computed: apart from the slot's
    // contents, and a cache line each, as the caller polls it.
    struct alignas(64) ReadyMark {
        std::atomic<int> block{-1};
    };

    void awaitBlock(int block, SettleTimes* times);
    void awaitBlock(int block);
    void publishBlock(int block);
    void awaitSlot(int block);
    void releaseSlot(int settledBlocks);
    bool computeNextBlock(int settled);
    void work();

    WorkerPool& pool_;
    const int blockCount_;
    const unsigned workers_;
    const int window_;
    const int wakeBatch_;
    std::vector<BlockSlot> slots_;
    std::vector<ReadyMark> ready_;
    std::atomic<bool> stop_{false};
    BlockSettler settler_;
    std::atomic<int> nextBlock_{0};
    std::atomic<int> settled_{0};
    std::atomic<int> callerAwaits_{-1};
    std::atomic<int> sleepingWorkers_{0};
};

}  // namespace kalmeron
