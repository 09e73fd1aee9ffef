#include "renderer/fastScan/private/blockSettler.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "renderer/scan/scan.h"

namespace kalmeron {

BlockSlot::BlockSlot()
    : sumSteps(new SumStep[blockPoints * maxSumSteps]), segmented(new double[blockPoints * segmentedRoom]) {}

int BlockSettler::blockCountOf(const DerivedPlane& plane) {
    return (static_cast<int>(scanGridOf(plane).points()) + blockPoints - 1) / blockPoints;
}

BlockSettler::BlockSettler(const DerivedPlane& plane, float startSum, int window, unsigned workers,
                           const std::atomic<bool>& stop)
    : plane_(plane),
      scanColumns_(scanGridOf(plane).columns),
      scanPoints_(static_cast<int>(scanGridOf(plane).points())),
      blockCount_((scanPoints_ + blockPoints - 1) / blockPoints),
      window_(window),
      told_(new std::atomic<uint64_t>[window]),
      workers_(workers),
      stop_(stop),
      lanesFit_(lanesFit(firstLaneStep(plane_), plane_.stepLimit)),
      settledSum_(packedSum(0, true, startSum)) {
    for (int i = 0; i < window; ++i) told_[i].store(~uint64_t{0}, std::memory_order_relaxed);
}

void BlockSettler::noteSettled(const Carried& r, int block) {
    if (r.sumLimit != 0) sumLimitSet_.store(true, std::memory_order_relaxed);
    binadeHint_.store(integerBinadeOf(r.exponentSum), std::memory_order_relaxed);
    settledSum_.store(packedSum(block + 1, true, r.exponentSum), std::memory_order_release);
}

void BlockSettler::finishScan(Carried& r) const {
    struct {
        void poll() {}
    } quiet;
    r.row = r.rowBound;
    r.column = r.columnBound;
    setRowRate(plane_, r, quiet);
    setColumnRate(plane_, r, quiet);
    r.row = static_cast<int16_t>(r.rowBound + 1);
    r.column = static_cast<int16_t>(r.columnBound + 1);
}

void BlockSettler::standAt(Carried& r, int index) const {
    r.row = static_cast<int16_t>(index / scanColumns_);
    r.column = static_cast<int16_t>(index % scanColumns_);
}

// One point of the block's head from the carried state in `r`: at once
// where its composed run holds, else replayed; `used` is the record
// that settled it.
Settled BlockSettler::settlePoint(Carried& r, BlockSlot& slot, int first, int i, const PointRecord*& used) {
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
    return replay(plane_, r, *used, sumSteps);
}

// The whole head at once, where the carried state lets it: every point
// ending at its escape, or every point's run composed in the binade of
// the carried sum, which stays inside it throughout.
bool BlockSettler::settleHeadAtOnce(Carried& r, const BlockSlot& slot, int16_t* colours) const {
    const int head = slot.tailStart;
    const BlockHead& h = slot.head;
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

void BlockSettler::settleBlock(Carried& r, ScanSink& sink, BlockSlot& slot, int block) {
    const int first = block * blockPoints;
    const int count = std::min(blockPoints, scanPoints_ - first);
    const BlockStart start{r.exponentSum, r.sumLimit};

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
        r.sumLimit = plane_.stepLimit;
    }
    handOver(r, sink, slot, first, colours, shown, start);
    if (failing) {
        standAt(r, first + shown - 1);
        if (failing->failedAtRow) r.column = r.row == 0 ? 0 : static_cast<int16_t>(r.columnBound + 1);
        throw failing->error;
    }
}

// The block's first `shown` points to the sink: a row at a time to one
// that takes them at once, else one at a time, polling before each with
// the scan standing at it. On a stop from the poll, the scan stands at
// the point it stopped before, with the carried state that point began
// with; a failing plot leaves the state its point ends with; a row the
// sink refuses leaves the scan at the row's first point.
void BlockSettler::handOver(Carried& r, ScanSink& sink, BlockSlot& slot, int first, const int16_t* colours,
                            int shown, BlockStart start) {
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
void BlockSettler::carriedBefore(Carried& r, BlockSlot& slot, int first, int end, BlockStart start) {
    r.exponentSum = start.sum;
    r.sumLimit = start.limit;
    for (int i = 0; i < end; ++i) {
        if (i >= slot.tailStart) {
            r.exponentSum = slot.records[i].settledSum;
            r.sumLimit = plane_.stepLimit;
            continue;
        }
        const PointRecord* used;
        settlePoint(r, slot, first, i, used);
    }
}

// Points after one that starts its sum afresh no longer depend on the
// blocks before: the worker settles them, leaving the caller only the
// block's head.
void BlockSettler::settleTail(BlockSlot& slot, int count) {
    slot.tailStart = count;
    for (int i = 0; i < count; ++i)
        if (slot.records[i].sumStarted) {
            slot.tailStart = i;
            break;
        }
    Carried t{};
    slot.tailFailsAt = count;
    for (int i = slot.tailStart; i < count; ++i) {
        PointRecord& record = slot.records[i];
        record.settled = replay(plane_, t, record, &slot.sumSteps[i * maxSumSteps]);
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
uint64_t BlockSettler::packedSum(int block, bool exact, float value) {
    return uint64_t{static_cast<uint32_t>(block)} << 33 | uint64_t{exact} << 32 | std::bit_cast<uint32_t>(value);
}

// The carried sum at the start of `block` as the blocks before it tell
// it: the caller's last settled sum, or the last fresh one since, plus
// what the heads between add; a block between not computed yet is
// taken to add `likelyGrowth`. NaN where a block cannot tell.
double BlockSettler::guessedStart(int block, double likelyGrowth) const {
    uint64_t settled = settledSum_.load(std::memory_order_acquire);
    const int known = static_cast<int>(settled >> 33);
    // Only the ring's slots hold what blocks told (and a worker's block
    // is never more than a ring ahead of the caller's).
    if (block - known > window_) return std::nan("");
    double added = 0;
    for (int c = block - 1; c >= known; --c) {
        const std::atomic<uint64_t>& slotTold = told_[c % window_];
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
void BlockSettler::likelyBinadesOf(double guess, uint32_t (&binades)[likelyBinades]) const {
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
void BlockSettler::composeHead(BlockSlot& slot, int block, int count) {
    BlockHead& h = slot.head;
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
    told_[block % window_].store(packedSum(block, fresh, told), std::memory_order_release);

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

bool BlockSettler::computeBlock(BlockSlot& slot, int block) {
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

double BlockSettler::scalarShare(BlockSlot& slot, int blocks) {
    int points = 0, scalar = 0;
    for (int k = 0; k < blocks; ++k) {
        int block = static_cast<int>(int64_t{k} * blockCount_ / blocks);
        computeBlock(slot, block);
        points += std::min(blockPoints, scanPoints_ - block * blockPoints);
        scalar += slot.scalarPoints;
    }
    return double(scalar) / points;
}

}  // namespace kalmeron
