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

BlockRing::BlockRing(const RendererState& plane, unsigned workers, WorkerPool& pool)
    : pool_(pool),
      blockCount_(BlockSettler::blockCountOf(plane)),
      workers_(workers > 0 ? pool.reserve(std::min(workers, unsigned(blockCount_))) : 0),
      window_(workers_ > 0 ? std::min(static_cast<int>(4 * workers_), blockCount_) : 1),
      wakeBatch_(std::max(1, window_ / 4)),
      slotOf_(new std::atomic<OwnedSlot*>[window_]),
      marks_(new Mark[window_]),
      settler_(plane, window_, workers_, stop_) {
    owned_.reserve(window_);
    for (int i = 0; i < window_; ++i) {
        owned_.push_back(std::make_unique<OwnedSlot>());
        slotOf_[i].store(owned_.back().get(), std::memory_order_relaxed);
    }
    if (workers_ > 0) pool_.start(workers_, [this] { work(); });
}

BlockRing::~BlockRing() {
    if (workers_ == 0) return;
    stop_.store(true);
    settled_.store(INT_MAX / 2);
    wake(settled_);
    pool_.finish();
}

void BlockRing::settle(RendererState& r, ScanSink& sink, SettleTimes* times) {
    for (int block = 0; block < blockCount_; ++block) {
        BlockSlot* slot;
        if (workers_ > 0) {
            slot = &awaitBlock(block, times);
        } else {
            slot = &slotOf_[0].load(std::memory_order_relaxed)->slot;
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
    const int at = block % window_;
    if (marks_[at].state.load(std::memory_order_acquire) == stateOf(block, ready))
        return slotOf_[at].load(std::memory_order_relaxed)->slot;
    auto waitStart = times ? Clock::now() : Clock::time_point{};
    BlockSlot& slot = awaitBlock(block);
    if (times) times->waiting += Clock::now() - waitStart;
    return slot;
}

BlockSlot& BlockRing::awaitBlock(int block) {
    const int at = block % window_;
    std::atomic<int>& state = marks_[at].state;
    auto isReady = [&] { return state.load(std::memory_order_acquire) == stateOf(block, ready); };
    // Rather than wait, the caller computes a block ahead itself, as a
    // worker would: it is one of the scan's threads.
    while (!isReady() && computeNextBlock(block)) {
    }
    if (isReady() || spinUntil(isReady)) return slotOf_[at].load()->slot;
    // Then it sleeps, for as long as the block's worker may take; past
    // that, the worker is late (preempted, most likely) and the caller
    // takes the block on itself rather than hold up the whole ring.
    BlockSlot* taken = nullptr;
    auto lateAt = Clock::now() + lateAfter();
    callerAwaits_.store(block);
    for (;;) {
        int seen = state.load();
        if (seen == stateOf(block, ready)) {
            taken = &slotOf_[at].load()->slot;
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

std::chrono::nanoseconds BlockRing::lateAfter() const {
    return std::chrono::nanoseconds(3 * blockNanos_.load(std::memory_order_relaxed)) + std::chrono::microseconds(300);
}

// The caller takes on a block seen in `seen` and not ready: a block not
// started yet is computed in its own slot, which its worker then leaves
// alone; one under way in a spare slot, which takes its place in the ring
// while the late worker finishes into the old one. Null where the block's
// state moved on meanwhile, or where there is no room for a spare.
BlockSlot* BlockRing::redoLate(int block, int seen) {
    const int at = block % window_;
    std::atomic<int>& state = marks_[at].state;
    if (seen < stateOf(block, computing)) {
        if (!state.compare_exchange_strong(seen, stateOf(block, redone))) return nullptr;
        BlockSlot& slot = slotOf_[at].load()->slot;
        settler_.computeBlock(slot, block);
        return &slot;
    }
    OwnedSlot* spare = spareSlot();
    if (!spare || !state.compare_exchange_strong(seen, stateOf(block, redone))) return nullptr;
    spare_ = nullptr;
    orphans_.push_back(slotOf_[at].load());
    slotOf_[at].store(spare);
    settler_.computeBlock(spare->slot, block);
    return &spare->slot;
}

// A slot the caller may take a late block into: one that a late worker has
// finished with, else a new one. Null without room for one.
BlockRing::OwnedSlot* BlockRing::spareSlot() {
    if (spare_) return spare_;
    auto done = std::find_if(orphans_.begin(), orphans_.end(), [](OwnedSlot* slot) {
        return slot->lateWorkerDone.load(std::memory_order_acquire);
    });
    if (done != orphans_.end()) {
        spare_ = *done;
        orphans_.erase(done);
        spare_->lateWorkerDone.store(false, std::memory_order_relaxed);
        return spare_;
    }
    try {
        owned_.push_back(std::make_unique<OwnedSlot>());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return spare_ = owned_.back().get();
}

// Computes `block` in its slot, on a worker or on the caller ahead, unless
// the caller has taken it on itself; false if the scan was stopped.
bool BlockRing::computeAt(int block) {
    const int at = block % window_;
    std::atomic<int>& state = marks_[at].state;
    // The slot first: the caller swaps it only once it has seen the block
    // under way, that is after the exchange below.
    OwnedSlot* slot = slotOf_[at].load();
    int seen = state.load();
    do {
        if (seen >= stateOf(block, computing)) return true;  // taken by the caller
    } while (!state.compare_exchange_weak(seen, stateOf(block, computing)));
    auto start = Clock::now();
    if (!settler_.computeBlock(slot->slot, block)) return false;
    int64_t took = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
    // A running mean that a preempted block, many times as long, moves
    // little: each block counts for at most twice the mean so far.
    int64_t known = blockNanos_.load(std::memory_order_relaxed);
    if (known > 0) took = std::min(took, 2 * known);
    blockNanos_.store(known + (took - known) / 16, std::memory_order_relaxed);
    publishBlock(block, *slot);
    return true;
}

void BlockRing::publishBlock(int block, OwnedSlot& slot) {
    std::atomic<int>& state = marks_[block % window_].state;
    int expected = stateOf(block, computing);
    if (state.compare_exchange_strong(expected, stateOf(block, ready))) {
        if (callerAwaits_.load() == block) wake(state);
    } else {
        // The caller redid the block: the slot has left the ring, and is
        // the caller's again from here.
        slot.lateWorkerDone.store(true, std::memory_order_release);
    }
}

// A worker's block may use its slot once the block a ring before is
// settled. A full ring means the caller is behind: the worker sleeps at
// once, until a whole batch of slots is free (a wake per batch, not per
// block), and leaves its core to the threads that have work. Waking a
// thread costs the waker some microseconds, and waking all of them, a
// block's time: the caller wakes one, which wakes the others.
void BlockRing::awaitSlot(int block) {
    int wanted = block - window_ + 1;
    if (settled_.load(std::memory_order_acquire) >= wanted) return;
    sleepingWorkers_.fetch_add(1);
    wanted = (wanted + wakeBatch_ - 1) / wakeBatch_ * wakeBatch_;
    for (int settled; (settled = settled_.load()) < wanted && !stop_.load();) {
        sleepWhile(settled_, settled);
        if (passWakeOn_.exchange(false)) wake(settled_);
    }
    sleepingWorkers_.fetch_sub(1);
    if (passWakeOn_.exchange(false)) wake(settled_);
}

void BlockRing::releaseSlot(int settledBlocks) {
    settled_.store(settledBlocks);
    if ((settledBlocks % wakeBatch_ == 0 || settledBlocks == blockCount_) && sleepingWorkers_.load() > 0) {
        passWakeOn_.store(true);
        wake(settled_, 1);
    }
}

// Claims the next block for the caller, if its slot is free while the
// caller has settled `settled` blocks, and computes it; false if none.
bool BlockRing::computeNextBlock(int settled) {
    int block = nextBlock_.load(std::memory_order_relaxed);
    do {
        if (block >= blockCount_ || block >= settled + window_) return false;
    } while (!nextBlock_.compare_exchange_weak(block, block + 1, std::memory_order_relaxed));
    computeAt(block);
    return true;
}

void BlockRing::work() {
    for (;;) {
        int block = nextBlock_.fetch_add(1, std::memory_order_relaxed);
        if (block >= blockCount_) return;
        awaitSlot(block);
        if (stop_.load()) return;
        if (!computeAt(block)) return;
    }
}

}  // namespace kalmeron
