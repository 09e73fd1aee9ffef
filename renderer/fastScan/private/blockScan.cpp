#include "renderer/fastScan/private/blockScan.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <climits>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "renderer/fastScan/private/binadeRunLanes.h"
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
        for (Slot& slot : slots_) {
            slot.sumSteps.reset(new SumStep[blockPoints * maxSumSteps]);
            slot.segmented.reset(new double[blockPoints * segmentedRoom]);
        }
        if (workers_ > 0) pool_.start(workers_, [this] { work(); });
    }

    ~BlockScan() {
        if (workers_ == 0) return;
        stop_.store(true);
        settled_.store(INT_MAX / 2);
        settled_.notify_all();
        pool_.finish();
    }

    void settle(RendererState& r, ScanSink& sink, SettleTimes* times) {
        for (int block = 0; block < blockCount_; ++block) {
            Slot& slot = slots_[block % window_];
            if (workers_ > 0)
                awaitBlock(slot, block, times);
            else
                computeBlock(slot, block);
            settleBlock(r, sink, slot, block);
            if (r.sumLimit != 0) sumLimitSet_.store(true, std::memory_order_relaxed);
            binadeHint_.store(integerBinadeOf(r.exponentSum), std::memory_order_relaxed);
            settledSum_.store(packedSum(block + 1, true, r.exponentSum), std::memory_order_release);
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
    // A block's head, its points before the first fresh sum, as a whole.
    struct Head {
        // Every point escaped: a carried limit up to the least escape step
        // ends each at its escape, leaving 1 and the carried sum.
        bool allEscaped;
        int16_t firstEscape;
        // Every point composable: from a carried limit of limitNeeded up,
        // each runs all its kept steps, and the runs compose.
        bool composed;
        int limitNeeded;
        BinadeRun runs[likelyBinades];
    };

    struct Slot {
        std::atomic<int> readyBlock{-1};
        int tailStart;     // from here on the worker settled the points itself
        int scalarPoints;  // the points the lanes left to the scalar code
        Head head;
        // What the caller reads of every point, together, away from the
        // records: the tail's settled colours (and the head's where its
        // sums stay positive), the tail's failing point (or the block's
        // end) and the sum the tail leaves.
        int16_t colours[blockPoints];
        int tailFailsAt;
        float tailSum;
        std::atomic<uint64_t> toldSum{~uint64_t{0}};  // packedSum: what the block tells of the carried sum
        PointRecord records[blockPoints];
        std::unique_ptr<SumStep[]> sumSteps;
        std::unique_ptr<double[]> segmented;  // the head's kept steps laid out for runInLanes
    };

    // The carried state a block starts from, for a stop inside it.
    struct Carried {
        float sum;
        int16_t limit;
    };

    // Settles a block: its colours first, then handed to the sink a row at
    // a time, which polls between points as it likes; then a failure, if
    // one came, with everything before it shown.
    void settleBlock(RendererState& r, ScanSink& sink, Slot& slot, int block) {
        const int first = block * blockPoints;
        const int count = std::min(blockPoints, scanPoints_ - first);
        const Carried start{r.exponentSum, r.sumLimit};

        int16_t colours[blockPoints];
        const PointRecord* failing = nullptr;
        int shown = count;
        int i = 0;
        if (settleHeadAtOnce(r, slot, colours)) {
            i = slot.tailStart;
        } else {
            for (; i < slot.tailStart; ++i) {
                const PointRecord* record;
                Settled settled;
                try {
                    settled = settlePoint(r, slot, first, i, record);
                } catch (...) {
                    // A sum step of its own failed: the points before it stand.
                    handOver(r, sink, slot, first, colours, i, start);
                    standAt(r, first + i);
                    throw;
                }
                colours[i] = settled.colour;
                if (settled.fails) {
                    failing = record;
                    shown = i + 1;
                    break;
                }
            }
        }
        if (!failing && i < count) {
            if (slot.tailFailsAt < count) {
                failing = &slot.records[slot.tailFailsAt];
                shown = slot.tailFailsAt + 1;
            }
            std::copy(slot.colours + i, slot.colours + shown, colours + i);
            r.exponentSum = slot.tailSum;
            r.sumLimit = r.stepLimit;
        }
        handOver(r, sink, slot, first, colours, shown, start);
        if (failing) {
            standAt(r, first + shown - 1);
            if (failing->failedAtRow) r.column = r.row == 0 ? 0 : static_cast<int16_t>(r.columnBound + 1);
            throw failing->error;
        }
    }

    void standAt(RendererState& r, int index) const {
        r.row = static_cast<int16_t>(index / scanColumns_);
        r.column = static_cast<int16_t>(index % scanColumns_);
    }

    // One point of the block's head from the carried state in `r`: at once
    // where its composed run holds, else replayed; `used` is the record
    // that settled it.
    Settled settlePoint(RendererState& r, Slot& slot, int first, int i, const PointRecord*& used) {
        used = &slot.records[i];
        const SumStep* sumSteps = &slot.sumSteps[i * maxSumSteps];
        if (used->stepsSkipped && used->escapeStep + 1 <= r.sumLimit) {
            // Rare: computed before this scan's sumLimit was known to be set.
            computePoint(plane_, first + i, spare_, spareSteps_.get(), true);
            used = &spare_;
            sumSteps = spareSteps_.get();
        }
        Settled settled;
        if (used == &slot.records[i] && replayComposed(r, *used, &slot.segmented[i * segmentedRoom], settled))
            return settled;
        return replay(r, *used, sumSteps);
    }

    // The whole head at once, where the carried state lets it: every point
    // ending at its escape, or every point's run composed in the binade of
    // the carried sum, which stays inside it throughout.
    bool settleHeadAtOnce(RendererState& r, const Slot& slot, int16_t* colours) const {
        const int head = slot.tailStart;
        const Head& h = slot.head;
        if (head == 0) return true;
        if (h.allEscaped && r.sumLimit <= h.firstEscape) {
            std::fill_n(colours, head, int16_t{1});
            return true;
        }
        if (!h.composed || r.sumLimit < h.limitNeeded) return false;
        uint32_t binade = integerBinadeOf(r.exponentSum);
        for (const BinadeRun& run : h.runs)
            if (binade != 0 && run.biased == binade) {
                if (!takeRun(r.exponentSum, run)) return false;
                std::copy_n(slot.colours, head, colours);
                return true;
            }
        return false;
    }

    // The block's first `shown` points to the sink: a row at a time to one
    // that takes them at once, else one at a time, polling before each with
    // the scan standing at it. On a stop from the poll, the scan stands at
    // the point it stopped before, with the carried state that point began
    // with; a failing plot leaves the state its point ends with; a row the
    // sink refuses leaves the scan at the row's first point.
    void handOver(RendererState& r, ScanSink& sink, Slot& slot, int first, const int16_t* colours, int shown,
                  Carried start) {
        if (sink.pollsBetweenPoints()) {
            standAt(r, first);
            for (int i = 0; i < shown; ++i) {
                if (i > 0 && ++r.column == scanColumns_) {
                    r.column = 0;
                    ++r.row;
                }
                int stateAfter = i;
                try {
                    sink.poll();
                    stateAfter = i + 1;
                    if (colours[i] >= 0) sink.plot(r.column, r.row, colours[i]);
                } catch (...) {
                    carriedBefore(r, slot, first, stateAfter, start);
                    throw;
                }
            }
            return;
        }
        for (int i = 0; i < shown;) {
            int column = (first + i) % scanColumns_;
            int n = std::min(shown - i, scanColumns_ - column);
            try {
                sink.plotSettled(static_cast<int16_t>((first + i) / scanColumns_), static_cast<int16_t>(column),
                                 colours + i, n);
            } catch (...) {
                carriedBefore(r, slot, first, i, start);
                standAt(r, first + i);
                throw;
            }
            i += n;
        }
    }

    // The carried state before the block's point `end`, settled again from
    // the block's start point by point: what the head's composition gives
    // at its end, point by point on the way.
    void carriedBefore(RendererState& r, Slot& slot, int first, int end, Carried start) {
        r.exponentSum = start.sum;
        r.sumLimit = start.limit;
        for (int i = 0; i < end; ++i) {
            if (i >= slot.tailStart) {
                r.exponentSum = slot.records[i].settledSum;
                r.sumLimit = r.stepLimit;
                continue;
            }
            const PointRecord* used;
            settlePoint(r, slot, first, i, used);
        }
    }

    // The waits pair a store with a load of the other side's flag, both
    // sequentially consistent: either the sleeper sees the store, or the
    // storer sees the sleeper and wakes it.
    void awaitBlock(Slot& slot, int block, SettleTimes* times) {
        if (slot.readyBlock.load(std::memory_order_acquire) == block) return;
        auto waitStart = times ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
        awaitBlock(slot, block);
        if (times) times->waiting += std::chrono::steady_clock::now() - waitStart;
    }

    void awaitBlock(Slot& slot, int block) {
        auto ready = [&] { return slot.readyBlock.load(std::memory_order_acquire) == block; };
        // Rather than wait, the caller computes a block ahead itself, as a
        // worker would: it is one of the scan's threads.
        while (!ready() && computeNextBlock(block)) {
        }
        if (ready() || spinUntil(ready)) return;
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
        slot.tailFailsAt = count;
        for (int i = slot.tailStart; i < count; ++i) {
            PointRecord& record = slot.records[i];
            record.settled = replay(t, record, &slot.sumSteps[i * maxSumSteps]);
            record.settledSum = t.exponentSum;
            slot.colours[i] = record.settled.colour;
            slot.tailSum = t.exponentSum;
            if (record.settled.fails) {
                slot.tailFailsAt = i;
                return;  // nothing after it is ever shown
            }
        }
    }

    // What a block tells the blocks after it of the carried sum, for their
    // guesses: the sum it ends with where it starts a fresh one (exact),
    // else what its head's kept steps add while the sum stays positive (NaN
    // where that cannot be told); packed with the block's number, so that
    // one load reads it whole.
    static uint64_t packedSum(int block, bool exact, float value) {
        return uint64_t{static_cast<uint32_t>(block)} << 33 | uint64_t{exact} << 32 | std::bit_cast<uint32_t>(value);
    }

    // The carried sum at the start of `block` as the blocks before it tell
    // it: the caller's last settled sum, or the last fresh one since, plus
    // what the heads between add; a block between not computed yet is
    // taken to add `likelyGrowth`. NaN where a block cannot tell.
    double guessedStart(int block, double likelyGrowth) const {
        uint64_t settled = settledSum_.load(std::memory_order_acquire);
        const int known = static_cast<int>(settled >> 33);
        // Only the ring's slots hold what blocks told (and a worker's block
        // is never more than a ring ahead of the caller's).
        if (block - known > window_) return std::nan("");
        double added = 0;
        for (int c = block - 1; c >= known; --c) {
            const std::atomic<uint64_t>& slotTold = slots_[c % window_].toldSum;
            uint64_t told = slotTold.load(std::memory_order_acquire);
            if (static_cast<int>(told >> 33) != c) {
                added += likelyGrowth;
                continue;
            }
            double value = std::bit_cast<float>(static_cast<uint32_t>(told));
            if (told >> 32 & 1) return value + added;
            added += value;
        }
        return std::bit_cast<float>(static_cast<uint32_t>(settled)) + added;
    }

    // The binades a point's runs are composed for: the guessed sum's, with
    // its neighbour where the guess lies near an edge; without a guess, the
    // binade the caller last carried a sum in and its neighbours (a worker's
    // ring runs well ahead of the caller, and the sum moves slowly against a
    // binade's width on many planes).
    void likelyBinadesOf(double guess, uint32_t (&binades)[likelyBinades]) const {
        binades[0] = binades[1] = binades[2] = 0;
        if (guess > 0 && guess < 0x1p126) {
            uint32_t biased = integerBinadeOf(static_cast<float>(guess));
            if (biased == 0) return;
            binades[0] = biased;
            double place = std::ldexp(guess, 127 - static_cast<int>(biased));  // 1 to 2
            if (place < 1 + 1.0 / 64 && biased > 1) binades[1] = biased - 1;
            if (place > 2 - 1.0 / 64 && biased < quickBinades) binades[1] = biased + 1;
            return;
        }
        uint32_t hint = binadeHint_.load(std::memory_order_relaxed);
        if (workers_ == 0 || hint == 0) return;
        binades[0] = hint;
        binades[1] = hint < quickBinades ? hint + 1 : 0;
        binades[2] = hint > 1 ? hint - 1 : 0;
    }

    // The head's records laid out for the runs, and what the block tells
    // the blocks after it; then each record composed for the binades its
    // carried sum is likely in, and the head as a whole for those of its
    // first point: a guess only, which the caller checks.
    void composeHead(Slot& slot, int block, int count) {
        Head& h = slot.head;
        h = {true, INT16_MAX, true, INT_MIN, {}};
        const uint32_t none[likelyBinades] = {};
        double growth[blockPoints];
        double added = 0;
        for (int i = 0; i < slot.tailStart; ++i) {
            PointRecord& record = slot.records[i];
            const SumStep* sumSteps = &slot.sumSteps[i * maxSumSteps];
            if (!record.escaped) h.allEscaped = false;
            h.firstEscape = std::min(h.firstEscape, record.escapeStep);
            h.limitNeeded = std::max(h.limitNeeded, record.escapeStep + record.steps);
            composeRuns(record, sumSteps, &slot.segmented[i * segmentedRoom], none);
            slot.colours[i] = record.positiveColour;
            growth[i] = 0;
            if (!composable(record)) {
                h.composed = false;
                growth[i] = std::nan("");
            }
            // A guess: in four sums, not one chain of additions a step.
            double a = 0, b = 0, c = 0, e = 0;
            int k = 0;
            for (; k + 4 <= record.terms; k += 4) {
                a += sumSteps[k].log.ln;
                b += sumSteps[k + 1].log.ln;
                c += sumSteps[k + 2].log.ln;
                e += sumSteps[k + 3].log.ln;
            }
            for (; k < record.terms; ++k) a += sumSteps[k].log.ln;
            growth[i] += (a + b) + (c + e);
            added += growth[i];
        }
        bool fresh = slot.tailStart < count && !slot.records[count - 1].settled.fails;
        float told = fresh ? slot.records[count - 1].settledSum : static_cast<float>(added);
        slot.toldSum.store(packedSum(block, fresh, told), std::memory_order_release);

        double guess = guessedStart(block, std::isnan(added) ? 0.0 : added * blockPoints / std::max(1, slot.tailStart));
        for (int i = 0; i < slot.tailStart; ++i) {
            PointRecord& record = slot.records[i];
            uint32_t binades[likelyBinades];
            likelyBinadesOf(guess, binades);
            for (int k = 0; k < likelyBinades; ++k)
                if (binades[k] != 0 && record.segmentLength >= 0)
                    record.runs[k] = runInLanes(&slot.segmented[i * segmentedRoom], record.segmentLength, binades[k]);
            if (i == 0)
                for (int k = 0; k < likelyBinades; ++k) h.runs[k] = {binades[k], 0, 0, 0};
            for (BinadeRun& run : h.runs) {
                const BinadeRun* own = std::find_if(record.runs, record.runs + likelyBinades,
                                                    [&](const BinadeRun& r) { return r.biased == run.biased; });
                run = own == record.runs + likelyBinades ? BinadeRun{} : followedBy(run, *own);
            }
            guess += growth[i];
        }
    }

    // A block's points ahead, from a zero sum: in lanes, the points they
    // leave the scalar way, then the points after the block's head settled.
    // False if the scan was stopped meanwhile.
    bool computeBlock(Slot& slot, int block) {
        int first = block * blockPoints;
        int count = std::min(blockPoints, scanPoints_ - first);
        // Once a block before this one starts a fresh sum, sumLimit is set
        // here (unless the scan fails first: then the steps are only work).
        bool wantSumSteps = sumLimitSet_.load(std::memory_order_relaxed) ||
                            firstFreshBlock_.load(std::memory_order_relaxed) < block;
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
        if (slot.tailStart < count) {
            int fresh = firstFreshBlock_.load(std::memory_order_relaxed);
            while (block < fresh && !firstFreshBlock_.compare_exchange_weak(fresh, block, std::memory_order_relaxed)) {
            }
        }
        composeHead(slot, block, count);
        return true;
    }

    // Claims the next block for the caller, if its slot is free while the
    // caller has settled `settled` blocks, and computes it; false if none.
    bool computeNextBlock(int settled) {
        int block = nextBlock_.load(std::memory_order_relaxed);
        do {
            if (block >= blockCount_ || block >= settled + window_) return false;
        } while (!nextBlock_.compare_exchange_weak(block, block + 1, std::memory_order_relaxed));
        Slot& slot = slots_[block % window_];
        computeBlock(slot, block);
        publishBlock(slot, block);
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
    std::atomic<int> firstFreshBlock_{INT_MAX};  // the first block computed that starts a fresh sum
    std::atomic<uint32_t> binadeHint_{0};    // integerBinadeOf the last block's carried sum
    // packedSum: the first block not yet settled and the sum it starts with.
    std::atomic<uint64_t> settledSum_{packedSum(0, true, plane_.exponentSum)};
    PointRecord spare_;                      // the caller's own, for recomputed points
    std::unique_ptr<SumStep[]> spareSteps_{new SumStep[maxSumSteps]};
};

}  // namespace

void scanInBlocks(RendererState& r, ScanSink& sink, unsigned workers, WorkerPool& pool, SettleTimes* times) {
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
    auto start = std::chrono::steady_clock::now();
    struct AddTime {
        SettleTimes* times;
        std::chrono::steady_clock::time_point start;
        ~AddTime() {
            if (times) times->settling += std::chrono::steady_clock::now() - start;
        }
    } addTime{times, start};
    scan->settle(r, sink, times);
}

double scalarShareInLanes(const RendererState& plane, int blocks) {
    BlockScan scan(plane, 0, WorkerPool::shared());
    return scan.scalarShare(blocks);
}

}  // namespace kalmeron
