#include "renderer/fastScan/private/blockScan.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "renderer/fastScan/private/blockInLanes.h"
#include "renderer/fastScan/private/pointRecord.h"
#include "renderer/scan/scan.h"

namespace kalmeron {

namespace {

inline void cpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Spins on a condition for a short while; false if it never held.
template <class Condition>
bool spinUntil(Condition holds) {
    for (int i = 0; i < 4000; ++i) {
        if (holds()) return true;
        cpuRelax();
    }
    return false;
}

// With workers, they compute the blocks ahead while the caller settles;
// with none, the caller computes each block itself just before settling it.
class BlockScan {
public:
    // As many workers as asked and the pool grants, and no more than the
    // picture has blocks; the ring holds four blocks a worker. Throws
    // std::bad_alloc, before any worker starts, if the ring cannot be had.
    BlockScan(const RendererState& plane, unsigned workers, WorkerPool& pool)
        : plane_(plane),
          pool_(pool),
          scanColumns_(scanGridOf(plane).columns),
          scanPoints_(static_cast<int>(scanGridOf(plane).points())),
          blockCount_((scanPoints_ + blockPoints - 1) / blockPoints),
          workers_(workers > 0 ? pool.reserve(std::min(workers, unsigned(blockCount_))) : 0),
          window_(workers_ > 0 ? std::min(static_cast<int>(4 * workers_), blockCount_) : 1),
          wakeBatch_(std::max(1, window_ / 4)),
          slots_(window_) {
        for (Slot& slot : slots_) slot.sumSteps.reset(new SumStep[blockPoints * maxSumSteps]);
        if (workers_ > 0) pool_.start(workers_, [this] { work(); });
    }

    ~BlockScan() {
        if (workers_ == 0) return;
        stop_.store(true);
        settled_.store(INT_MAX / 2);
        settled_.notify_all();
        pool_.finish();
    }

    void settle(RendererState& r, ScanSink& sink) {
        for (int block = 0; block < blockCount_; ++block) {
            Slot& slot = slots_[block % window_];
            if (workers_ > 0)
                awaitBlock(slot, block);
            else
                computeBlock(slot, block);
            int first = block * blockPoints;
            for (int i = 0; i < blockPoints && first + i < scanPoints_; ++i) {
                r.row = static_cast<int16_t>((first + i) / scanColumns_);
                r.column = static_cast<int16_t>((first + i) % scanColumns_);
                sink.poll();
                const PointRecord* record = &slot.records[i];
                const SumStep* sumSteps = &slot.sumSteps[i * maxSumSteps];
                if (record->stepsSkipped && record->escapeStep + 1 <= r.sumLimit) {
                    // Rare: computed before this scan's sumLimit was known to be set.
                    computePoint(plane_, first + i, spare_, spareSteps_.get(), true);
                    record = &spare_;
                    sumSteps = spareSteps_.get();
                }
                Settled settled;
                if (i < slot.tailStart) {
                    settled = replay(r, *record, sumSteps);
                } else {
                    settled = record->settled;
                    r.exponentSum = record->settledSum;
                    r.sumLimit = r.stepLimit;
                }
                if (settled.colour >= 0) sink.plot(r.column, r.row, settled.colour);
                if (settled.fails) {
                    if (record->failedAtRow) r.column = r.row == 0 ? 0 : static_cast<int16_t>(r.columnBound + 1);
                    throw record->error;
                }
            }
            if (r.sumLimit != 0) sumLimitSet_.store(true, std::memory_order_relaxed);
            releaseSlot(block + 1);
        }
        // As the sequential scan leaves them: the last point's rates, and
        // both counters one past their bounds.
        struct {
            void poll() {}
        } quiet;
        r.row = r.rowBound;
        r.column = r.columnBound;
        setRowRate(r, quiet);
        setColumnRate(r, quiet);
        r.row = static_cast<int16_t>(r.rowBound + 1);
        r.column = static_cast<int16_t>(r.columnBound + 1);
    }

    // The share of points the lanes leave to the scalar code, from `blocks`
    // blocks spread over the picture, each computed as for the scan.
    double scalarShare(int blocks) {
        int points = 0, scalar = 0;
        for (int k = 0; k < blocks; ++k) {
            int block = static_cast<int>(int64_t{k} * blockCount_ / blocks);
            computeBlock(slots_[0], block);
            points += std::min(blockPoints, scanPoints_ - block * blockPoints);
            scalar += slots_[0].scalarPoints;
        }
        return double(scalar) / points;
    }

private:
    struct Slot {
        std::atomic<int> readyBlock{-1};
        int tailStart;     // from here on the worker settled the points itself
        int scalarPoints;  // the points the lanes left to the scalar code
        PointRecord records[blockPoints];
        std::unique_ptr<SumStep[]> sumSteps;
    };

    // The waits pair a store with a load of the other side's flag, both
    // sequentially consistent: either the sleeper sees the store, or the
    // storer sees the sleeper and wakes it.
    void awaitBlock(Slot& slot, int block) {
        if (spinUntil([&] { return slot.readyBlock.load(std::memory_order_acquire) == block; })) return;
        callerAwaits_.store(block);
        for (int ready; (ready = slot.readyBlock.load()) != block;) slot.readyBlock.wait(ready);
        callerAwaits_.store(-1, std::memory_order_relaxed);
    }

    void publishBlock(Slot& slot, int block) {
        slot.readyBlock.store(block);
        if (callerAwaits_.load() == block) slot.readyBlock.notify_all();
    }

    // A worker's block may use its slot once the block a ring before is settled.
    void awaitSlot(int block) {
        auto free = [&](int settled) { return block < settled + window_; };
        if (spinUntil([&] { return free(settled_.load(std::memory_order_acquire)); })) return;
        sleepingWorkers_.fetch_add(1);
        // Sleep until a whole batch of slots is free: a wake per batch, not per block.
        int wanted = block - window_ + 1;
        wanted = (wanted + wakeBatch_ - 1) / wakeBatch_ * wakeBatch_;
        for (int settled; (settled = settled_.load()) < wanted && !stop_.load();) settled_.wait(settled);
        sleepingWorkers_.fetch_sub(1);
    }

    void releaseSlot(int settledBlocks) {
        settled_.store(settledBlocks);
        if ((settledBlocks % wakeBatch_ == 0 || settledBlocks == blockCount_) && sleepingWorkers_.load() > 0)
            settled_.notify_all();
    }

    // Points after one that starts its sum afresh no longer depend on the
    // blocks before: the worker settles them, leaving the caller only the
    // block's head.
    void settleTail(Slot& slot, int count) {
        slot.tailStart = count;
        for (int i = 0; i < count; ++i)
            if (slot.records[i].sumStarted) {
                slot.tailStart = i;
                break;
            }
        RendererState t = plane_;
        for (int i = slot.tailStart; i < count; ++i) {
            PointRecord& record = slot.records[i];
            record.settled = replay(t, record, &slot.sumSteps[i * maxSumSteps]);
            record.settledSum = t.exponentSum;
            if (record.settled.fails) return;  // nothing after it is ever shown
        }
    }

    // A block's points ahead, from a zero sum: in lanes, the points they
    // leave the scalar way, then the points after the block's head settled.
    // False if the scan was stopped meanwhile.
    bool computeBlock(Slot& slot, int block) {
        int first = block * blockPoints;
        int count = std::min(blockPoints, scanPoints_ - first);
        bool wantSumSteps = sumLimitSet_.load(std::memory_order_relaxed);
        LaneResults lanes;
        SumStep* sumSteps = slot.sumSteps.get();
        if (lanesFit_) computeRowsInLanes(plane_, first, count, wantSumSteps, sumSteps, lanes);
        slot.scalarPoints = 0;
        for (int i = 0; i < count; ++i) {
            if (stop_.load(std::memory_order_relaxed)) return false;
            if (lanesFit_ && laneResultFits(lanes, i, wantSumSteps)) {
                takeLaneResult(lanes, i, slot.records[i]);
            } else {
                computePoint(plane_, first + i, slot.records[i], &slot.sumSteps[i * maxSumSteps], wantSumSteps);
                ++slot.scalarPoints;
            }
            // After a fresh sum in this block, sumLimit is set for the rest of it.
            wantSumSteps = wantSumSteps || slot.records[i].sumStarted;
        }
        settleTail(slot, count);
        return true;
    }

    void work() {
        for (;;) {
            int block = nextBlock_.fetch_add(1, std::memory_order_relaxed);
            if (block >= blockCount_) return;
            awaitSlot(block);
            if (stop_.load()) return;
            Slot& slot = slots_[block % window_];
            if (!computeBlock(slot, block)) return;
            publishBlock(slot, block);
        }
    }

    const RendererState plane_;
    WorkerPool& pool_;
    const int scanColumns_;
    const int scanPoints_;  // 314 million at the largest scale: an int's
    const int blockCount_;
    const unsigned workers_;
    const bool lanesFit_ = lanesFit(firstLaneStep(plane_), plane_.stepLimit);
    const int window_;
    const int wakeBatch_;
    std::vector<Slot> slots_;
    std::atomic<int> nextBlock_{0};
    std::atomic<int> settled_{0};
    std::atomic<int> callerAwaits_{-1};
    std::atomic<int> sleepingWorkers_{0};
    std::atomic<bool> stop_{false};
    std::atomic<bool> sumLimitSet_{false};  // some settled point has set sumLimit
    PointRecord spare_;                      // the caller's own, for recomputed points
    std::unique_ptr<SumStep[]> spareSteps_{new SumStep[maxSumSteps]};
};

}  // namespace

void scanInBlocks(RendererState& r, ScanSink& sink, unsigned workers, WorkerPool& pool) {
    r.rowBound = r.screenHeight;
    r.columnBound = r.screenWidth;
    std::optional<BlockScan> scan;
    for (;;) {
        try {
            scan.emplace(r, workers, pool);
            break;
        } catch (const std::bad_alloc&) {
            if (workers == 0) {
                struct {
                    ScanSink& sink;
                    void poll() { sink.poll(); }
                    void plot(int16_t x, int16_t y, int16_t colour) { sink.plot(x, y, colour); }
                } env{sink};
                scanPlane(r, env);
                return;
            }
            workers /= 2;
        }
    }
    scan->settle(r, sink);
}

double scalarShareInLanes(const RendererState& plane, int blocks) {
    BlockScan scan(plane, 0, WorkerPool::shared());
    return scan.scalarShare(blocks);
}

}  // namespace kalmeron
