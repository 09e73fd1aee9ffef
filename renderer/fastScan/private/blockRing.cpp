#include "renderer/fastScan/private/blockRing.h"

#include <algorithm>
#include <climits>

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

}  // namespace

BlockRing::BlockRing(const DerivedPlane& plane, float startSum, unsigned workers, WorkerPool& pool)
    : pool_(pool),
      blockCount_(BlockSettler::blockCountOf(plane)),
      workers_(workers > 0 ? pool.reserve(std::min(workers, unsigned(blockCount_))) : 0),
      window_(workers_ > 0 ? std::min(static_cast<int>(4 * workers_), blockCount_) : 1),
      wakeBatch_(std::max(1, window_ / 4)),
      slots_(window_),
      ready_(window_),
      settler_(plane, startSum, slots_, workers_, stop_) {
    if (workers_ > 0) pool_.start(workers_, [this] { work(); });
}

BlockRing::~BlockRing() {
    if (workers_ == 0) return;
    stop_.store(true);
    settled_.store(INT_MAX / 2);
    settled_.notify_all();
    pool_.finish();
}

void BlockRing::settle(Carried& r, ScanSink& sink, SettleTimes* times) {
    for (int block = 0; block < blockCount_; ++block) {
        BlockSlot& slot = slots_[block % window_];
        if (workers_ > 0)
            awaitBlock(block, times);
        else
            settler_.computeBlock(slot, block);
        settler_.settleBlock(r, sink, slot, block);
        settler_.noteSettled(r, block);
        releaseSlot(block + 1);
    }
    settler_.finishScan(r);
}

// The waits pair a store with a load of the other side's flag, both
// sequentially consistent: either the sleeper sees the store, or the
// storer sees the sleeper and wakes it.
void BlockRing::awaitBlock(int block, SettleTimes* times) {
    if (ready_[block % window_].block.load(std::memory_order_acquire) == block) return;
    auto waitStart = times ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
    awaitBlock(block);
    if (times) times->waiting += std::chrono::steady_clock::now() - waitStart;
}

void BlockRing::awaitBlock(int block) {
    std::atomic<int>& mark = ready_[block % window_].block;
    auto ready = [&] { return mark.load(std::memory_order_acquire) == block; };
    // Rather than wait, the caller computes a block ahead itself, as a
    // worker would: it is one of the scan's threads.
    while (!ready() && computeNextBlock(block)) {
    }
    if (ready() || spinUntil(ready)) return;
    callerAwaits_.store(block);
    for (int ready; (ready = mark.load()) != block;) mark.wait(ready);
    callerAwaits_.store(-1, std::memory_order_relaxed);
}

void BlockRing::publishBlock(int block) {
    std::atomic<int>& mark = ready_[block % window_].block;
    mark.store(block);
    if (callerAwaits_.load() == block) mark.notify_all();
}

// A worker's block may use its slot once the block a ring before is settled.
void BlockRing::awaitSlot(int block) {
    auto free = [&](int settled) { return block < settled + window_; };
    if (spinUntil([&] { return free(settled_.load(std::memory_order_acquire)); })) return;
    sleepingWorkers_.fetch_add(1);
    // Sleep until a whole batch of slots is free: a wake per batch, not per block.
    int wanted = block - window_ + 1;
    wanted = (wanted + wakeBatch_ - 1) / wakeBatch_ * wakeBatch_;
    for (int settled; (settled = settled_.load()) < wanted && !stop_.load();) settled_.wait(settled);
    sleepingWorkers_.fetch_sub(1);
}

void BlockRing::releaseSlot(int settledBlocks) {
    settled_.store(settledBlocks);
    if ((settledBlocks % wakeBatch_ == 0 || settledBlocks == blockCount_) && sleepingWorkers_.load() > 0)
        settled_.notify_all();
}

// Claims the next block for the caller, if its slot is free while the
// caller has settled `settled` blocks, and computes it; false if none.
bool BlockRing::computeNextBlock(int settled) {
    int block = nextBlock_.load(std::memory_order_relaxed);
    do {
        if (block >= blockCount_ || block >= settled + window_) return false;
    } while (!nextBlock_.compare_exchange_weak(block, block + 1, std::memory_order_relaxed));
    settler_.computeBlock(slots_[block % window_], block);
    publishBlock(block);
    return true;
}

void BlockRing::work() {
    for (;;) {
        int block = nextBlock_.fetch_add(1, std::memory_order_relaxed);
        if (block >= blockCount_) return;
        awaitSlot(block);
        if (stop_.load()) return;
        if (!settler_.computeBlock(slots_[block % window_], block)) return;
        publishBlock(block);
    }
}

}  // namespace kalmeron
