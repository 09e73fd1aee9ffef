#include "renderer/fastScan/private/blockRing.h"

#include <algorithm>
#include <climits>
#include <new>
#include <thread>

#if defined(__EMSCRIPTEN_PTHREADS__)
#include <cmath>
#include <emscripten/threading.h>
#elif defined(__linux__)
#include <ctime>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace kalmeron {

namespace {

using Clock = std::chrono::steady_clock;

inline void cpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Spins on a condition for a few microseconds, a block's arrival on a busy
// ring; false if it never held.
template <class Condition>
bool spinUntil(Condition holds) {
    for (int i = 0; i < 256; ++i) {
        if (holds()) return true;
        cpuRelax();
    }
    return false;
}

// The kernel's wait on an atomic word, with a bound where one is given:
// std::atomic::wait has none. Returns on a wake, at the bound, at once if
// the word no longer holds `old`, and spuriously: the caller looks again.
static_assert(sizeof(std::atomic<int>) == sizeof(int) && std::atomic<int>::is_always_lock_free);

void sleepWhile(std::atomic<int>& word, int old, std::chrono::nanoseconds bound = std::chrono::nanoseconds(-1)) {
#if defined(__EMSCRIPTEN_PTHREADS__)
    double ms = bound.count() < 0 ? INFINITY : bound.count() / 1e6;
    emscripten_futex_wait(&word, static_cast<uint32_t>(old), ms);
#elif defined(__linux__)
    timespec span{};
    timespec* until = nullptr;
    if (bound.count() >= 0) {
        span.tv_sec = static_cast<time_t>(bound.count() / 1000000000);
        span.tv_nsec = static_cast<long>(bound.count() % 1000000000);
        until = &span;
    }
    syscall(SYS_futex, reinterpret_cast<int*>(&word), FUTEX_WAIT_PRIVATE, old, until, nullptr, 0);
#else
    (void)word, (void)old, (void)bound;
    std::this_thread::yield();
#endif
}

void wake(std::atomic<int>& word, int sleepers = INT_MAX) {
#if defined(__EMSCRIPTEN_PTHREADS__)
    emscripten_futex_wake(&word, sleepers);
#elif defined(__linux__)
    syscall(SYS_futex, reinterpret_cast<int*>(&word), FUTEX_WAKE_PRIVATE, sleepers, nullptr, nullptr, 0);
#else
    (void)word, (void)sleepers;
#endif
}

}  // namespace

BlockRing::BlockRing(const DerivedPlane& plane, float startSum, unsigned workers, WorkerPool& pool)
    : pool_(pool),
      blockCount_(BlockSettler::blockCountOf(plane)),
      workers_(workers > 0 ? pool.reserve(std::min(workers, unsigned(blockCount_))) : 0),
      window_(workers_ > 0 ? std::min(static_cast<int>(4 * workers_), blockCount_) : 1),
      wakeBatch_(std::max(1, window_ / 4)),
      marks_(new Mark[window_]),
      settler_(plane, startSum, window_, workers_, stop_) {
    const int count = workers_ > 0 ? static_cast<int>(workers_ + 1) * slotsEach + 1 : 1;
    slots_.reserve(count);
    for (int i = 0; i < count; ++i) slots_.push_back(std::make_unique<TaggedSlot>());
    if (workers_ > 0) callerSlots_ = ownSlotsFrom(static_cast<int>(workers_) * slotsEach);
    if (workers_ > 0) pool_.start(workers_, [this] { work(); });
}

BlockRing::~BlockRing() {
    if (workers_ == 0) return;
    stop_.store(true);
    settled_.store(INT_MAX / 2);
    wake(settled_);
    pool_.finish();
}

void BlockRing::settle(Carried& r, ScanSink& sink, SettleTimes* times) {
    for (int block = 0; block < blockCount_; ++block) {
        BlockSlot* slot;
        if (workers_ > 0) {
            slot = &awaitBlock(block, times);
        } else {
            slot = &slots_[0]->slot;
            settler_.computeBlock(*slot, block);
        }
        settler_.settleBlock(r, sink, *slot, block);
        settler_.noteSettled(r, block);
        releaseSlot(block + 1);
    }
    settler_.finishScan(r);
}

// The waits pair a store with a load of the other side's flag, both
// sequentially consistent: either the sleeper sees the store, or the
// storer sees the sleeper and wakes it.
BlockSlot& BlockRing::awaitBlock(int block, SettleTimes* times) {
    Mark& mark = marks_[block % window_];
    if (mark.state.load(std::memory_order_acquire) == stateOf(block, ready)) return readySlot(block);
    auto waitStart = times ? Clock::now() : Clock::time_point{};
    BlockSlot& slot = awaitBlock(block);
    if (times) times->waiting += Clock::now() - waitStart;
    return slot;
}

BlockSlot& BlockRing::awaitBlock(int block) {
    Mark& mark = marks_[block % window_];
    std::atomic<int>& state = mark.state;
    auto isReady = [&] { return state.load(std::memory_order_acquire) == stateOf(block, ready); };
    // Rather than wait, the caller computes a block ahead itself, as a
    // worker would: it is one of the scan's threads.
    while (!isReady() && computeNextBlock(block)) {
    }
    if (isReady() || spinUntil(isReady)) return readySlot(block);
    // Then it sleeps, for as long as the block's worker may take; past
    // that, the worker is late (preempted, most likely) and the caller
    // takes the block on itself rather than hold up the whole ring.
    BlockSlot* taken = nullptr;
    auto lateAt = Clock::now() + lateAfter();
    callerAwaits_.store(block);
    // A block claimed and not started: its worker may sleep, for a wake
    // that a race with the last one took.
    if (state.load() < stateOf(block, computing) && sleepingWorkers_.load() > 0) wakeSleepers();
    for (;;) {
        int seen = state.load();
        if (seen == stateOf(block, ready)) {
            taken = &readySlot(block);
            break;
        }
        auto left = lateAt - Clock::now();
        if (left.count() > 0) {
            sleepWhile(state, seen, left);
            continue;
        }
        if ((taken = redoLate(block, seen))) break;
        lateAt = Clock::now() + lateAfter();
    }
    callerAwaits_.store(-1, std::memory_order_relaxed);
    return *taken;
}

// The slot a ready block is in: the one its position names, unless a
// thread that found its block redone wrote there late; then the one that
// holds the block.
BlockSlot& BlockRing::readySlot(int block) {
    TaggedSlot* named = marks_[block % window_].slot.load();
    if (named->block.load(std::memory_order_relaxed) == block) return named->slot;
    for (auto& tagged : slots_)
        if (tagged->block.load(std::memory_order_relaxed) == block && tagged != slots_.back()) return tagged->slot;
    return named->slot;  // not reached: the block's thread tagged its slot before the block was ready
}

BlockRing::OwnSlots BlockRing::ownSlotsFrom(int first) const {
    OwnSlots own;
    for (int k = 0; k < slotsEach; ++k) own.slots[k] = slots_[first + k].get();
    return own;
}

std::chrono::nanoseconds BlockRing::lateAfter() const {
    return std::chrono::nanoseconds(3 * blockNanos_.load(std::memory_order_relaxed)) + std::chrono::microseconds(300);
}

// The caller takes on a block seen in `seen` and not ready, in a slot kept
// for that alone (it is free again once the block is settled, before the
// next late one). Its worker, started or not, finds the block redone and
// drops its copy (though it may still name its slot at the position late:
// readySlot goes by the tags), and its slot is free again once the block
// is settled, like any other. Null where the block's state moved on.
BlockSlot* BlockRing::redoLate(int block, int seen) {
    if (!marks_[block % window_].state.compare_exchange_strong(seen, stateOf(block, redone))) return nullptr;
    BlockSlot& slot = slots_.back()->slot;
    settler_.computeBlock(slot, block);
    return &slot;
}

// Computes `block` into `slot`, on a worker or on the caller ahead, unless
// the caller has taken it on itself; false if the scan was stopped.
bool BlockRing::computeAt(int block, TaggedSlot& slot) {
    Mark& mark = marks_[block % window_];
    int seen = mark.state.load();
    do {
        if (seen >= stateOf(block, computing)) return true;  // taken by the caller
    } while (!mark.state.compare_exchange_weak(seen, stateOf(block, computing)));
    slot.block.store(block, std::memory_order_relaxed);
    mark.slot.store(&slot);
    auto start = Clock::now();
    if (!settler_.computeBlock(slot.slot, block)) return false;
    // A running mean that a preempted block, many times as long, moves
    // little: each block counts for at most twice the mean so far.
    int64_t took = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
    int64_t known = blockNanos_.load(std::memory_order_relaxed);
    if (known > 0) took = std::min(took, 2 * known);
    blockNanos_.store(known + (took - known) / 16, std::memory_order_relaxed);
    publishBlock(block);
    return true;
}

void BlockRing::publishBlock(int block) {
    std::atomic<int>& state = marks_[block % window_].state;
    int expected = stateOf(block, computing);
    // Fails where the caller redid the block meanwhile: this copy is dropped.
    if (state.compare_exchange_strong(expected, stateOf(block, ready)) && callerAwaits_.load() == block)
        wake(state);
}

// A worker's block may start once the block a ring before is settled (its
// position in the ring is free) and so is the block last computed in the
// slot it takes. Short of that the caller is behind: the worker sleeps at
// once, until a whole batch of blocks is settled (a wake per batch, not
// per block), and leaves its core to the threads that have work. Waking a
// thread costs the waker some microseconds, and waking all of them, a
// block's time: the caller wakes one, which wakes the others.
//
// Where the ring's position is what it waits for, the batch's end comes
// before the caller needs the block. Where its own slot is, the block
// before may be the caller's next: the worker asks for a wake at the
// very block it needs (earliestWanted_).
void BlockRing::awaitSlot(int block, int lastInSlot) {
    int wanted = std::max(block - window_, lastInSlot) + 1;
    if (settled_.load(std::memory_order_acquire) >= wanted) return;
    const bool exact = lastInSlot > block - window_;
    if (!exact) wanted = (wanted + wakeBatch_ - 1) / wakeBatch_ * wakeBatch_;
    sleepingWorkers_.fetch_add(1);
    for (;;) {
        if (exact) {
            int earliest = earliestWanted_.load();
            while (wanted < earliest && !earliestWanted_.compare_exchange_weak(earliest, wanted)) {
            }
        }
        int settled = settled_.load();
        if (settled >= wanted || stop_.load()) break;
        sleepWhile(settled_, settled);
        if (passWakeOn_.exchange(false)) wake(settled_);
    }
    sleepingWorkers_.fetch_sub(1);
    if (passWakeOn_.exchange(false)) wake(settled_);
}

void BlockRing::releaseSlot(int settledBlocks) {
    settled_.store(settledBlocks);
    if (sleepingWorkers_.load() == 0) return;
    if (settledBlocks % wakeBatch_ == 0 || settledBlocks == blockCount_ || settledBlocks >= earliestWanted_.load())
        wakeSleepers();
}

void BlockRing::wakeSleepers() {
    earliestWanted_.store(INT_MAX);
    passWakeOn_.store(true);
    wake(settled_, 1);
}

// Claims the next block for the caller, if its position is free while the
// caller has settled `settled` blocks and so is the caller's next slot, and
// computes it; false if none.
bool BlockRing::computeNextBlock(int settled) {
    OwnSlots& own = callerSlots_;
    if (own.lastBlock[own.next] >= settled) return false;
    int block = nextBlock_.load(std::memory_order_relaxed);
    do {
        if (block >= blockCount_ || block >= settled + window_) return false;
    } while (!nextBlock_.compare_exchange_weak(block, block + 1, std::memory_order_relaxed));
    int k = own.next;
    own.next = (k + 1) % slotsEach;
    own.lastBlock[k] = block;
    computeAt(block, *own.slots[k]);
    return true;
}

void BlockRing::work() {
    OwnSlots own = ownSlotsFrom(nextWorker_.fetch_add(1) * slotsEach);
    for (;;) {
        int block = nextBlock_.fetch_add(1, std::memory_order_relaxed);
        if (block >= blockCount_) return;
        int k = own.next;
        own.next = (k + 1) % slotsEach;
        awaitSlot(block, own.lastBlock[k]);
        if (stop_.load()) return;
        own.lastBlock[k] = block;
        if (!computeAt(block, *own.slots[k])) return;
    }
}

}  // namespace kalmeron
