#pragma once
// The block scan's arithmetic (blockScan.h): a block's points computed
// ahead from a zero sum, its tail settled and its head composed on the
// worker, and the head settled by the caller from the carried state, in
// scan order. Which thread runs which, and when, is the ring's
// (blockRing.h); every operation here is single-threaded on its block.
#include <atomic>
#include <climits>
#include <cstdint>
#include <memory>

#include "renderer/fastScan/private/binadeRunLanes.h"
#include "renderer/fastScan/private/blockInLanes.h"
#include "renderer/fastScan/private/pointRecord.h"
#include "renderer/fastScan/scanSink.h"
#include "renderer/scan/plane.h"
#include "renderer/scan/scanState.h"

namespace kalmeron {

// A block's head, its points before the first fresh sum, as a whole.
struct BlockHead {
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

// One block as a worker leaves it for the caller: a slot of the ring.
struct BlockSlot {
    BlockSlot();  // throws std::bad_alloc without room for the steps

    int tailStart;     // from here on the worker settled the points itself
    int scalarPoints;  // the points the lanes left to the scalar code
    BlockHead head;
    // What the caller reads of every point, together, away from the
    // records: the tail's settled colours (and the head's where its
    // sums stay positive), the tail's failing point (or the block's
    // end) and the sum the tail leaves.
    int16_t colours[blockPoints];
    int tailFailsAt;
    float tailSum;
    PointRecord records[blockPoints];
    std::unique_ptr<SumStep[]> sumSteps;
    std::unique_ptr<double[]> segmented;  // the head's kept steps laid out for runInLanes
};

// Computes and settles the blocks of one scan. What the caller has settled,
// and what each block computed tells of the carried sum, reach the workers'
// guesses through atomics, each read on its own.
class BlockSettler {
public:
    static int blockCountOf(const DerivedPlane& plane);

    // No block is computed more than `window` blocks ahead of the one the
    // caller settles. `workers` compute ahead beside the caller (0: the
    // caller computes each block itself); computing stops early once `stop`
    // is set. The scan starts from a carried `startSum`.
    BlockSettler(const DerivedPlane& plane, float startSum, int window, unsigned workers, const std::atomic<bool>& stop);

    int blockCount() const { return blockCount_; }

    // A block's points ahead, from a zero sum: in lanes, the points they
    // leave the scalar way, then the points after the block's head settled.
    // False if the scan was stopped meanwhile.
    bool computeBlock(BlockSlot& slot, int block);

    // Settles a block: its colours first, then handed to the sink a row at
    // a time, which polls between points as it likes; then a failure, if
    // one came, with everything before it shown.
    void settleBlock(Carried& r, ScanSink& sink, BlockSlot& slot, int block);

    // What the blocks after `block` may guess from, once it is settled.
    void noteSettled(const Carried& r, int block);

    // As the sequential scan leaves them: the last point's rates, and
    // both counters one past their bounds.
    void finishScan(Carried& r) const;

    // The share of points the lanes leave to the scalar code, from `blocks`
    // blocks spread over the picture, each computed in `slot` as for the scan.
    double scalarShare(BlockSlot& slot, int blocks);

private:
    // The carried state a block starts from, for a stop inside it.
    struct BlockStart {
        float sum;
        int16_t limit;
    };

    void standAt(Carried& r, int index) const;
    Settled settlePoint(Carried& r, BlockSlot& slot, int first, int i, const PointRecord*& used);
    bool settleHeadAtOnce(Carried& r, const BlockSlot& slot, int16_t* colours) const;
    void handOver(Carried& r, ScanSink& sink, BlockSlot& slot, int first, const int16_t* colours, int shown,
                  BlockStart start);
    void carriedBefore(Carried& r, BlockSlot& slot, int first, int end, BlockStart start);
    void settleTail(BlockSlot& slot, int count);
    static uint64_t packedSum(int block, bool exact, float value);
    double guessedStart(int block, double likelyGrowth) const;
    void likelyBinadesOf(double guess, uint32_t (&binades)[likelyBinades]) const;
    void composeHead(BlockSlot& slot, int block, int count);

    const DerivedPlane plane_;
    const int scanColumns_;
    const int scanPoints_;  // 314 million at the largest scale: an int's
    const int blockCount_;
    const int window_;
    // packedSum: what block b tells of the carried sum, at b % window_.
    const std::unique_ptr<std::atomic<uint64_t>[]> told_;
    const unsigned workers_;
    const std::atomic<bool>& stop_;
    const bool lanesFit_;
    std::atomic<bool> sumLimitSet_{false};       // some settled point has set sumLimit
    std::atomic<int> firstFreshBlock_{INT_MAX};  // the first block computed that starts a fresh sum
    std::atomic<uint32_t> binadeHint_{0};        // integerBinadeOf the last block's carried sum
    // packedSum: the first block not yet settled and the sum it starts with.
    std::atomic<uint64_t> settledSum_;
    PointRecord spare_;  // the caller's own, for recomputed points
    std::unique_ptr<SumStep[]> spareSteps_{new SumStep[maxSumSteps]};
};

}  // namespace kalmeron
