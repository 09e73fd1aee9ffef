#pragma once
// The block scan's hand-off between threads (blockScan.h): the ring of
// blocks in flight, workers claiming blocks from a counter, the caller
// settling them in order, the waits on either side, and the caller redoing
// a block whose worker is late. What a block holds and how it is settled
// is the settler's (blockSettler.h).
#include <atomic>
#include <climits>
#include <cstdint>
#include <memory>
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
    // std::bad_alloc, before any worker starts, if the slots cannot be had.
    // The scan starts from a carried `startSum`.
    BlockRing(const DerivedPlane& plane, float startSum, unsigned workers, WorkerPool& pool);
    ~BlockRing();

    void settle(Carried& r, ScanSink& sink, SettleTimes* times);

    // The share of points the lanes leave to the scalar code, from `blocks`
    // blocks spread over the picture, each computed as for the scan.
    double scalarShare(int blocks) { return settler_.scalarShare(slots_[0]->slot, blocks); }

private:
    // Each thread computes into slots of its own, in turn, so that the
    // steps a block keeps are written where that thread wrote the last
    // ones, in its own caches; a slot is free again once the block last
    // computed there is settled.
    static constexpr int slotsEach = 4;
    // A slot with the block last computed into it, written by its thread
    // before the block is ready.
    struct TaggedSlot {
        BlockSlot slot;
        std::atomic<int> block{-1};
    };
    struct OwnSlots {
        TaggedSlot* slots[slotsEach];
        int lastBlock[slotsEach] = {-1, -1, -1, -1};
        int next = 0;
    };
    OwnSlots ownSlotsFrom(int first) const;

    // Where a ring position's block stands: stateOf(b, computing) while a
    // thread computes it, stateOf(b, ready) once it is there, stateOf(b,
    // redone) once the caller has taken it on itself. The futex word of
    // the caller's wait. A cache line each, as the caller polls it.
    enum Stage { computing, ready, redone };
    static int stateOf(int block, Stage stage) { return 3 * block + stage; }
    struct alignas(64) Mark {
        std::atomic<int> state{-1};
        // Where the block is computed, once under way. A thread that
        // started a block only to find it redone may still write here; the
        // slot's tag tells.
        std::atomic<TaggedSlot*> slot{nullptr};
    };

    BlockSlot& awaitBlock(int block, SettleTimes* times);
    BlockSlot& awaitBlock(int block);
    BlockSlot* redoLate(int block, int seen);
    std::chrono::nanoseconds lateAfter() const;
    bool computeAt(int block, TaggedSlot& slot);
    BlockSlot& readySlot(int block);
    void publishBlock(int block);
    void awaitSlot(int block, int lastInSlot);
    void releaseSlot(int settledBlocks);
    void wakeSleepers();
    bool computeNextBlock(int settled);
    void work();

    WorkerPool& pool_;
    const int blockCount_;
    const unsigned workers_;
    const int window_;
    const int wakeBatch_;
    // Every slot: slotsEach for each worker, then the caller's, then the
    // one the caller takes a late block into.
    std::vector<std::unique_ptr<TaggedSlot>> slots_;
    std::unique_ptr<Mark[]> marks_;
    OwnSlots callerSlots_{};
    std::atomic<bool> stop_{false};
    BlockSettler settler_;
    std::atomic<int> nextBlock_{0};
    std::atomic<int> nextWorker_{0};
    std::atomic<int> settled_{0};
    std::atomic<int> callerAwaits_{-1};
    std::atomic<int> sleepingWorkers_{0};
    std::atomic<bool> passWakeOn_{false};  // the worker the caller woke wakes the other sleepers
    std::atomic<int> earliestWanted_{INT_MAX};  // the least settled count a sleeper asked a wake at
    // About how long a block takes a worker, in nanoseconds. A block the
    // caller has waited for several times as long is late.
    std::atomic<int64_t> blockNanos_{0};
};

}  // namespace kalmeron
