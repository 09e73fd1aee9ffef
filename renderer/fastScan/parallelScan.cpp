#include "renderer/fastScan/parallelScan.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <climits>
#include <cmath>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "platform/cores.h"
#include "renderer/fastScan/private/binadeSteps.h"
#include "renderer/fastScan/private/pointLanes.h"
#include "renderer/scan/scan.h"
#include "renderer/fastScan/private/sumStep.h"
#include "renderer/fastScan/workerPool.h"

namespace kalmeron {

// The terms of the parallel scan.
//
// A point depends on the points before it only through exponentSum and
// sumLimit, and only when its orbit escapes in the warm-up (a warm-up
// escape): its sum loop then goes on from the carried sum, up to the
// carried limit, instead of starting afresh. Its orbit, terms and
// logarithms do not depend on that sum. So:
//
// - Workers compute every point ahead, from a zero sum, in blocks of
//   consecutive points. For a warm-up escape they keep the logarithm of
//   every later sum step.
// - The calling thread settles the points in scan order: it polls, plots
//   the point's final colour and updates the carried state. Settling a
//   warm-up escape means replaying its sum steps from the carried sum and
//   limit: a few binary64 operations a step, the sum in a register. Steps
//   that escape again leave the sum alone: only the others are kept. The
//   worker ran the same steps from a zero sum and kept its sum after each;
//   each step is a function of the sum before it alone, so once the
//   replayed sum equals the worker's after the same step, the rest is the
//   worker's run, and the replay takes its end. Dividing by 256 makes the
//   two meet within a few steps.
// - A block's head is its points up to the first that starts a fresh sum.
//   Everything after that point no longer depends on earlier blocks, so the
//   worker settles it itself; the caller replays only the head.
//
// - On one thread the caller computes each block itself, just as a worker
//   would, then settles it: the lanes' speed without a second thread, and
//   only a block's work between two polls.
//
// Hand-off: workers claim blocks from a counter and fill a ring of slots;
// a slot is free again once the caller has settled the block a ring before.
// Nobody sleeps while there is work: the caller spins briefly, then sleeps
// only until the one block it waits for, and a worker wakes it only then;
// workers that run a ring ahead sleep until a quarter of the ring is free.
// The threads live in one pool for the whole process. A scan takes the
// workers the system grants, down to none: then the caller computes the
// blocks itself, as on one thread.
namespace {

using screenSize::scanColumns;
using screenSize::scanPoints;
constexpr int blockPoints = 64;
constexpr int maxSumSteps = 256;  // a warm-up escape at step k >= 0 leaves steps k+1 to 256

struct Settled {
    int16_t colour;  // what the point is left showing; -1 if never plotted
    bool fails;
};

struct PointRecord {
    bool escaped;       // a warm-up escape: the sum loop goes on from the carried state
    bool sumStarted;    // the sum loop started afresh (from a zero sum)
    bool failed;
    bool failedAtRow;   // the failure was the row value's store, before the point
    RunTimeError error;
    int16_t escapeStep;
    int16_t colour;     // not escaped: the colour plotted last, -1 for none
    float exponentSum;  // not escaped: the sum the point leaves
    uint16_t steps;     // escaped: sum steps run, those that escaped again included
    uint16_t terms;     // escaped: the SumSteps kept, those that did not
    int16_t lastColour; // escaped: the colour of the last step run
    bool stepsSkipped;  // escaped: its sum steps were left out (the carried limit was likely 0)
    // Settled on the worker, for points after the block's first fresh sum.
    Settled settled;
    float settledSum;
};

// Watches one point computed on a worker, from a zero sum.
struct RecordingEnv {
    RendererState& w;
    PointRecord& record;
    SumStep* sumSteps;
    TermLog stepLog;
    bool stepLogged = false;

    void poll() {}
    void sumStarts() { record.sumStarted = true; }
    TermLog lnOf(float term) {
        TermLog ln = termLog(term);
        if (record.escaped) {
            stepLog = ln;
            stepLogged = true;
        }
        return ln;
    }
    void plot(int16_t, int16_t, int16_t colour) {
        if (!record.escaped && !record.sumStarted) {
            record.escaped = true;
            record.escapeStep = w.step;
        } else if (record.escaped) {
            if (stepLogged) sumSteps[record.terms++] = {stepLog, w.exponentSum, record.steps};
            record.lastColour = colour;
            ++record.steps;
            stepLogged = false;
        } else {
            record.colour = colour;
        }
    }
};

// Until some point has started a sum loop, sumLimit is 0 and a warm-up
// escape ends its point: its sum steps would be work for nothing.
void computePoint(const RendererState& plane, int index, PointRecord& record, SumStep* sumSteps, bool wantSumSteps) {
    RendererState w = plane;
    w.row = static_cast<int16_t>(index / scanColumns);
    w.column = static_cast<int16_t>(index % scanColumns);
    // Run every sum step (settling cuts them to the carried limit), or, when
    // they are not wanted, none: a limit below any step ends the point right
    // after a warm-up escape, and the sum loop's own start sets it anyway.
    w.sumLimit = wantSumSteps ? plane.stepLimit : INT16_MIN;
    w.exponentSum = 0;
    record = PointRecord{};
    record.colour = -1;
    RecordingEnv env{w, record, sumSteps};
    bool rowDone = false;
    try {
        setRowRate(w, env);
        rowDone = true;
        setColumnRate(w, env);
        iteratePoint(w, env, w.column, w.row);
    } catch (const RunTimeError& error) {
        record.failed = true;
        record.failedAtRow = !rowDone;
        record.error = error;
    }
    record.exponentSum = w.exponentSum;
    record.stepsSkipped = record.escaped && !wantSumSteps;
}

// A block's points in SIMD lanes, row by row: the points the lanes leave,
// and those whose rates fail, go the scalar way. The lanes write a warm-up
// escape's sum steps where computePoint would.
struct LaneResults {
    bool keepSumSteps;
    LaneOutcome outcomes[blockPoints];
    float sums[blockPoints];
    int16_t colours[blockPoints];
    int16_t escapeSteps[blockPoints];
    uint16_t steps[blockPoints];
    uint16_t terms[blockPoints];
};

void computeRowsInLanes(const RendererState& plane, int first, int count, bool keepSumSteps, SumStep* sumSteps,
                        LaneResults& out) {
    struct {
        void poll() {}
    } quiet;
    float columnRates[blockPoints];
    bool ratesFine[blockPoints];
    out.keepSumSteps = keepSumSteps;
    for (int start = 0; start < count;) {
        int row = (first + start) / scanColumns;
        int end = std::min(count, (row + 1) * scanColumns - first);
        RendererState w = plane;
        w.row = static_cast<int16_t>(row);
        bool rowFine = true;
        try {
            setRowRate(w, quiet);
        } catch (const RunTimeError&) {
            rowFine = false;
        }
        for (int i = start; i < end; ++i) {
            w.column = static_cast<int16_t>((first + i) % scanColumns);
            ratesFine[i] = rowFine;
            columnRates[i] = 0;
            out.outcomes[i] = LaneOutcome::left;
            if (!rowFine) continue;
            try {
                setColumnRate(w, quiet);
                columnRates[i] = w.rate.values[1];
            } catch (const RunTimeError&) {
                ratesFine[i] = false;
            }
        }
        if (rowFine) {
            LanePoints points{w.rate.values[0], plane.orbitStart, plane.escapeLimit,
                              static_cast<int16_t>(std::lrint(plane.firstStep)), plane.stepLimit, end - start,
                              columnRates + start, keepSumSteps, maxSumSteps, sumSteps + start * maxSumSteps,
                              out.outcomes + start, out.sums + start, out.colours + start, out.escapeSteps + start,
                              out.steps + start, out.terms + start};
            computeInLanes(points);
        }
        for (int i = start; i < end; ++i)
            if (!ratesFine[i]) out.outcomes[i] = LaneOutcome::left;
        start = end;
    }
}

// Whether the lanes' point i stands as computePoint would record it, when
// sum steps are wanted or not.
bool laneResultFits(const LaneResults& lanes, int i, bool wantSumSteps) {
    LaneOutcome outcome = lanes.outcomes[i];
    return outcome == LaneOutcome::summed ||
           (outcome == LaneOutcome::escaped && (lanes.keepSumSteps || !wantSumSteps));
}

// What computePoint records for a point the lanes took.
void takeLaneResult(const LaneResults& lanes, int i, PointRecord& record) {
    record = PointRecord{};
    if (lanes.outcomes[i] == LaneOutcome::summed) {
        record.sumStarted = true;
        record.colour = lanes.colours[i];
        record.exponentSum = lanes.sums[i];
        return;
    }
    record.escaped = true;
    record.escapeStep = lanes.escapeSteps[i];
    record.colour = -1;
    record.exponentSum = lanes.sums[i];
    record.steps = lanes.steps[i];
    record.terms = lanes.terms[i];
    record.lastColour = lanes.colours[i];
    record.stepsSkipped = !lanes.keepSumSteps;
}

// Finishes the point as the sequential scan would, from the carried state
// in r, which it updates.
Settled replay(RendererState& r, const PointRecord& record, const SumStep* sumSteps) {
    if (!record.escaped) {
        if (record.sumStarted) {
            r.exponentSum = record.exponentSum;
            r.sumLimit = r.stepLimit;
        }
        return {record.colour, record.failed};
    }
    int first = record.escapeStep + 1;
    // The steps first to sumLimit that the worker recorded.
    int count = std::clamp(r.sumLimit - first + 1, 0, int{record.steps});
    // The worker's failure shows only if the carried limit reaches it.
    bool reachesFailure = count == record.steps && first + count <= r.sumLimit;
    Settled settled{1, record.failed && reachesFailure};
    // Only when the replay ends where the worker's run ended is that run's end this one's.
    bool mayJoin = count == record.steps;
    const int16_t divisor = r.stepLimit;
    // The kept steps up to the carried limit; their places only grow.
    int end = record.terms;
    while (end > 0 && sumSteps[end - 1].offset >= count) --end;
    // The sum stays in a register: this loop is the scan's serial part. A
    // step that fails leaves r.exponentSum as the sequential scan does.
    float sum = r.exponentSum;
    for (int k = 0; k < end; ++k) {
        // A join only saves steps: skipping its test changes nothing.
        k += stepsWithinBinade(sum, sumSteps + k, end - k);
        if (k == end) break;
        const SumStep& step = sumSteps[k];
        r.exponentSum = sum;
        float next = sumWithLog(sum, step.log);
        if (!sumIsPositive(next)) {
            r.exponentSum = next;
            next = sumDivided(next, divisor);
        }
        sum = next;
        bool meets = std::bit_cast<uint32_t>(sum) == std::bit_cast<uint32_t>(step.sumAfter);
        if (mayJoin && meets && step.offset + 1 < count) {
            r.exponentSum = record.exponentSum;
            settled.colour = record.lastColour;
            return settled;
        }
    }
    r.exponentSum = sum;
    // Only the colour of the last step shows; one that escaped again leaves 1.
    if (end > 0 && sumSteps[end - 1].offset == count - 1) {
        if (sumIsPositive(sum)) {
            settled.colour = 0;
        } else {
            applyColourRule(r);
            settled.colour = r.colour;
        }
    }
    return settled;
}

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

// The first step as the lanes take it; -1, which they refuse, outside 0 to 32767.
int16_t firstLaneStep(const RendererState& plane) {
    return plane.firstStep >= 0 && plane.firstStep <= 32767 ? static_cast<int16_t>(std::lrint(plane.firstStep))
                                                            : int16_t{-1};
}

// With workers, they compute the blocks ahead while the caller settles;
// with none, the caller computes each block itself just before settling it.
class Engine {
public:
    // As many workers as asked and the pool grants, and no more than the
    // picture has blocks; the ring holds four blocks a worker. Throws
    // std::bad_alloc, before any worker starts, if the ring cannot be had.
    Engine(const RendererState& plane, unsigned workers, WorkerPool& pool)
        : plane_(plane),
          pool_(pool),
          workers_(workers > 0 ? pool.reserve(std::min(workers, unsigned{blockCount})) : 0),
          window_(workers_ > 0 ? std::min(static_cast<int>(4 * workers_), blockCount) : 1),
          wakeBatch_(std::max(1, window_ / 4)),
          slots_(window_) {
        for (Slot& slot : slots_) slot.sumSteps.reset(new SumStep[blockPoints * maxSumSteps]);
        if (workers_ > 0) pool_.start(workers_, [this] { work(); });
    }

    ~Engine() {
        if (workers_ == 0) return;
        stop_.store(true);
        settled_.store(INT_MAX / 2);
        settled_.notify_all();
        pool_.finish();
    }

    void settle(RendererState& r, ScanSink& sink) {
        for (int block = 0; block < blockCount; ++block) {
            Slot& slot = slots_[block % window_];
            if (workers_ > 0)
                awaitBlock(slot, block);
            else
                computeBlock(slot, block);
            int first = block * blockPoints;
            for (int i = 0; i < blockPoints && first + i < scanPoints; ++i) {
                r.row = static_cast<int16_t>((first + i) / scanColumns);
                r.column = static_cast<int16_t>((first + i) % scanColumns);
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
            int block = static_cast<int>(int64_t{k} * blockCount / blocks);
            computeBlock(slots_[0], block);
            points += std::min(blockPoints, scanPoints - block * blockPoints);
            scalar += slots_[0].scalarPoints;
        }
        return double(scalar) / points;
    }

private:
    static constexpr int blockCount = (scanPoints + blockPoints - 1) / blockPoints;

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
        if ((settledBlocks % wakeBatch_ == 0 || settledBlocks == blockCount) && sleepingWorkers_.load() > 0)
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
        int count = std::min(blockPoints, scanPoints - first);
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
            if (block >= blockCount) return;
            awaitSlot(block);
            if (stop_.load()) return;
            Slot& slot = slots_[block % window_];
            if (!computeBlock(slot, block)) return;
            publishBlock(slot, block);
        }
    }

    const RendererState plane_;
    WorkerPool& pool_;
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

// Counts a point's polls, about five a map step: its work, as a worker
// would do it before any sum is carried.
struct CountingEnv {
    long polls = 0;
    bool sumStarted = false, escaped = false;
    void poll() { ++polls; }
    void sumStarts() { sumStarted = true; }
    void plot(int16_t, int16_t, int16_t) { escaped = escaped || !sumStarted; }
};

// What a sample of the plane's points costs, each as a worker would
// compute it before any sum is carried.
struct Sample {
    int points = 0;
    int escapes = 0;  // warm-up escapes
    long polls = 0;
    bool sumStarted = false;
};

constexpr int escapePolls = 5 * maxSumSteps / 2;  // a carried escape's sum steps, roughly

// The sample's work in polls: once a sum has started, later warm-up escapes
// carry its steps.
long workOf(const Sample& s) { return s.polls + (s.sumStarted ? long{s.escapes} * escapePolls : 0); }

// Every stride-th point in scan order, over rows and columns, until one
// fails (the scan ends there) or `enough` holds for the sample so far.
template <class Enough>
Sample samplePlane(const RendererState& plane, int stride, Enough enough) {
    Sample sample;
    for (int index = 0; index < scanPoints; index += stride) {
        RendererState w = plane;
        w.row = static_cast<int16_t>(index / scanColumns);
        w.column = static_cast<int16_t>(index % scanColumns);
        w.sumLimit = INT16_MIN;
        CountingEnv env;
        try {
            setRowRate(w, env);
            setColumnRate(w, env);
            iteratePoint(w, env, w.column, w.row);
        } catch (const RunTimeError&) {
            break;
        }
        ++sample.points;
        sample.polls += env.polls;
        sample.escapes += env.escaped;
        sample.sumStarted = sample.sumStarted || env.sumStarted;
        if (enough(sample)) break;
    }
    return sample;
}

}  // namespace

bool workersCanShare(const RendererState& r, unsigned threads) {
    double s = std::nearbyint(double(r.firstStep));
    return threads > 1 && s >= 0 && s <= 32767;
}

bool worthSharing(const RendererState& plane) {
    // It stops as soon as the work is clearly enough, so a costly picture
    // pays little for the estimate.
    constexpr int stride = 61;
    constexpr int samples = (scanPoints + stride - 1) / stride;
    constexpr long pollsPerPoint = 40;  // about 8 map steps: below it the caller's settling is the scan
    auto enough = [](const Sample& s) { return workOf(s) > pollsPerPoint * samples; };
    return enough(samplePlane(plane, stride, enough));
}

bool worthLanesAlone(const RendererState& plane) {
    // Where no point runs a sum step, a warm-up escape ends its point: a
    // few warm-up steps a point cost less than the blocks' bookkeeping.
    constexpr int sparseStride = 613;
    constexpr long pollsPerPoint = 40;  // about 8 warm-up steps
    // The lanes themselves tell which points they take. A dozen blocks cost
    // next to nothing: in lanes a few milliseconds at most, the scalar way
    // a few thousandths of the sequential scan.
    constexpr int sampleBlocks = 12;
    if (!lanesTakePlane(plane)) return false;
    Sample sample = samplePlane(plane, sparseStride, [](const Sample&) { return false; });
    if (sample.points == 0 || (!sample.sumStarted && sample.polls < pollsPerPoint * sample.points)) return false;
    try {
        Engine engine(plane, 0, WorkerPool::shared());
        return engine.scalarShare(sampleBlocks) < 0.5;
    } catch (const std::bad_alloc&) {
        return false;  // no room for a block: the sequential scan needs none
    }
}

unsigned threadsToUse(unsigned threads) { return std::clamp(threads, 1u, usableCores()); }

namespace {

// The scan in blocks, computed by `workers` threads or, with none, by the
// caller. Short of memory for the ring, it takes fewer workers, then none,
// then the sequential scan, which needs no ring: the same points whichever.
void scanInBlocks(RendererState& r, ScanSink& sink, unsigned workers, WorkerPool& pool) {
    r.rowBound = r.screenHeight;
    r.columnBound = r.screenWidth;
    std::optional<Engine> engine;
    for (;;) {
        try {
            engine.emplace(r, workers, pool);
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
    engine->settle(r, sink);
}

}  // namespace

void scanWithWorkers(RendererState& r, ScanSink& sink, unsigned threads, WorkerPool& pool) {
    scanInBlocks(r, sink, threads, pool);
}

void scanWithWorkers(RendererState& r, ScanSink& sink, unsigned threads) {
    scanWithWorkers(r, sink, threads, WorkerPool::shared());
}

bool lanesTakePlane(const RendererState& r) { return lanesFit(firstLaneStep(r), r.stepLimit); }

void scanInLanes(RendererState& r, ScanSink& sink) { scanInBlocks(r, sink, 0, WorkerPool::shared()); }

}  // namespace kalmeron
