#pragma once
// The block scan's hand-off between threads (blockScan.h): the ring of
// slots the blocks in flight use, workers claiming blocks from a counter,
// the caller settling them in order, the waits on either side, and the
// caller redoing a block whose worker is late. What a block holds and how
// it is settled is the settler's (blockSettler.h).
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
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
    BlockRing(const RendererState& plane, unsigned workers, WorkerPool& pool);
    ~BlockRing();

    void settle(RendererState& r, ScanSink& sink, SettleTimes* times);

    // The share of points the lanes leave to the scalar code, from `blocks`
    // blocks spread over the picture, each computed as for the scan.
    double scalarShare(int blocks) { return settler_.scalarShare(slotOf_[0].load()->slot, blocks); }

private:
    // A slot with what the ring needs to know of it once it has left the
    // ring: whether the late worker that computed into it is done with it.
    struct OwnedSlot {
        BlockSlot slot;
        std::atomic<bool> lateWorkerDone{false};
    };

    // Where a ring position's block stands: stateOf(b, computing) while a
    // worker computes it, stateOf(b, ready) once it is there, stateOf(b,
    // redone) once the caller has taken it on itself. The futex word of
    // the caller's wait. A cache line each, as the caller polls it.
    enum Stage { computing, ready, redone };
    static int stateOf(int block, Stage stage) { return 3 * block + stage; }
    struct alignas(64) Mark {
        std::atomic<int> state{-1};
    };

    BlockSlot& awaitBlock(int block, SettleTimes* times);
    BlockSlot& awaitBlock(int block);
    BlockSlot* redoLate(int block, int seen);
    OwnedSlot* spareSlot();
    std::chrono::nanoseconds lateAfter() const;
    void publishBlock(int block, OwnedSlot& slot);
    void awaitSlot(int block);
    void releaseSlot(int settledBlocks);
    bool computeNextBlock(int settled);
    bool computeAt(int block);
    void work();

    WorkerPool& pool_;
    const int blockCount_;
    const unsigned workers_;
    const int window_;
    const int wakeBatch_;
    // Every slot the scan has, in the ring or not: the ring's first, then
    // those the caller took for late blocks (appended by the caller alone).
    std::vector<std::unique_ptr<OwnedSlot>> owned_;
    // The slot block b uses, at b % window_: swapped only by the caller,
    // for a late block, before the block a ring later may start.
    std::unique_ptr<std::atomic<OwnedSlot*>[]> slotOf_;
    std::unique_ptr<Mark[]> marks_;
    std::vector<OwnedSlot*> orphans_;  // the caller's: slots left to late workers
    OwnedSlot* spare_ = nullptr;       // the caller's: one to take a late block into
    std::atomic<bool> stop_{false};
    BlockSettler settler_;
    std::atomic<int> nextBlock_{0};
    std::atomic<int> settled_{0};
    std::atomic<int> callerAwaits_{-1};
    std::atomic<int> sleepingWorkers_{0};
    std::atomic<bool> passWakeOn_{false};  // the worker the caller woke wakes the other sleepers
    // About how long a block takes a worker, in nanoseconds. A block the
    // caller has waited for several times as long is late.
    std::atomic<int64_t> blockNanos_{0};
};

}  // namespace kalmeron
