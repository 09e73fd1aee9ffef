#include "renderer/parallelScan.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <memory>
#include <sched.h>
#include <thread>
#include <vector>

#include "renderer/scan.h"

// A point depends on the points before it only through exponentSum and
// sumLimit, and only when its orbit escapes in the warm-up: then its sum
// loop goes on from the carried sum. Its orbit, terms and logarithms do not
// depend on that sum, so workers compute every point ahead, keeping the
// logarithms of such points; the calling thread then settles the points in
// scan order, replaying the cheap sum steps from the carried state.
namespace {

constexpr int scanColumns = 641;
constexpr int scanPoints = scanColumns * 481;
constexpr int blockPoints = 64;
constexpr int maxSumSteps = 256;  // a warm-up escape at step k >= 0 leaves steps k+1 to 256

struct Settled {
    int16_t colour;  // what the point is left showing; -1 if never plotted
    bool fails;
};

struct PointRecord {
    bool escaped;       // the warm-up escaped: the sum loop goes on from the carried state
    bool sumStarted;    // the sum loop started afresh (from a zero sum)
    bool failed;
    bool failedAtRow;   // the failure was the row value's store, before the point
    RunTimeError error;
    int16_t escapeStep;
    int16_t colour;     // not escaped: the colour plotted last, -1 for none
    float exponentSum;  // not escaped: the sum the point leaves
    uint16_t steps;     // escaped: sum steps recorded, one logarithm each (ln NaN: an escape)
    bool stepsSkipped;  // escaped: its sum steps were left out (the carried limit was likely 0)
    // Settled on the worker, for points after the block's first fresh sum.
    Settled settled;
    float settledSum;
};

// Watches one point computed on a worker, from a zero sum.
struct RecordingEnv {
    RendererState& w;
    PointRecord& record;
    TermLog* logs;
    bool stepLogged = false;

    void poll() {}
    void sumStarts() { record.sumStarted = true; }
    TermLog lnOf(float term) {
        TermLog ln = termLog(term);
        if (record.escaped) {
            logs[record.steps] = ln;
            stepLogged = true;
        }
        return ln;
    }
    void plot(int16_t, int16_t, int16_t colour) {
        if (!record.escaped && !record.sumStarted) {
            record.escaped = true;
            record.escapeStep = w.step;
        } else if (record.escaped) {
            if (!stepLogged) logs[record.steps] = {NAN, 0};
            ++record.steps;
            stepLogged = false;
        } else {
            record.colour = colour;
        }
    }
};

// Until some point has started a sum loop, sumLimit is 0 and a warm-up
// escape ends its point: its sum steps would be work for nothing.
void computePoint(const RendererState& plane, int index, PointRecord& record, TermLog* logs, bool wantSumSteps) {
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
    RecordingEnv env{w, record, logs};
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

// Finishes the point as the sequential scan would, from the carried state
// in r, which it updates.
Settled replay(RendererState& r, const PointRecord& record, const TermLog* logs) {
    if (!record.escaped) {
        if (record.sumStarted) {
            r.exponentSum = record.exponentSum;
            r.sumLimit = r.stepLimit;
        }
        return {record.colour, record.failed};
    }
    int step = record.escapeStep + 1;
    int done = 0;
    enum { escape, positive, divided } last = escape;
    for (; done < record.steps && step <= r.sumLimit; ++done, ++step) {
        if (std::isnan(logs[done].ln)) {
            last = escape;
            continue;
        }
        addToSum(r, logs[done]);
        if (sumIsPositive(r)) {
            last = positive;
        } else {
            divideSum(r);
            last = divided;
        }
    }
    // Only the colour of the last step shows.
    int16_t colour = 1;
    if (last == positive) colour = 0;
    if (last == divided) {
        applyColourRule(r);
        colour = r.colour;
    }
    return {colour, record.failed && done == record.steps && step <= r.sumLimit};
}

class Engine {
public:
    Engine(const RendererState& plane, unsigned threads)
        : plane_(plane), window_(static_cast<int>(4 * threads)), slots_(window_) {
        for (Slot& slot : slots_) slot.logs.reset(new TermLog[blockPoints * maxSumSteps]);
        for (unsigned i = 0; i < threads; ++i) workers_.emplace_back([this] { work(); });
    }

    ~Engine() {
        stop_.store(true);
        settled_.store(INT_MAX / 2, std::memory_order_release);
        settled_.notify_all();
        for (std::thread& worker : workers_) worker.join();
    }

    void settle(RendererState& r, ScanSink& sink) {
        for (int block = 0; block < blockCount; ++block) {
            Slot& slot = slots_[block % window_];
            for (int ready; (ready = slot.readyBlock.load(std::memory_order_acquire)) != block;)
                slot.readyBlock.wait(ready);
            int first = block * blockPoints;
            for (int i = 0; i < blockPoints && first + i < scanPoints; ++i) {
                r.row = static_cast<int16_t>((first + i) / scanColumns);
                r.column = static_cast<int16_t>((first + i) % scanColumns);
                sink.poll();
                const PointRecord* record = &slot.records[i];
                const TermLog* logs = &slot.logs[i * maxSumSteps];
                if (record->stepsSkipped && record->escapeStep + 1 <= r.sumLimit) {
                    // Rare: computed before this scan's sumLimit was known to be set.
                    computePoint(plane_, first + i, spare_, spareLogs_.get(), true);
                    record = &spare_;
                    logs = spareLogs_.get();
                }
                Settled settled;
                if (i < slot.tailStart) {
                    settled = replay(r, *record, logs);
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
            settled_.store(block + 1, std::memory_order_release);
            settled_.notify_all();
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

private:
    static constexpr int blockCount = (scanPoints + blockPoints - 1) / blockPoints;

    struct Slot {
        std::atomic<int> readyBlock{-1};
        int tailStart;  // from here on the worker settled the points itself
        PointRecord records[blockPoints];
        std::unique_ptr<TermLog[]> logs;
    };

    // Points after one that starts its sum afresh no longer depend on the
    // blocks before: the worker settles them, leaving the caller only the
    // warm-up escapes at the head of the block.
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
            record.settled = replay(t, record, &slot.logs[i * maxSumSteps]);
            record.settledSum = t.exponentSum;
            if (record.settled.fails) return;  // nothing after it is ever shown
        }
    }

    void work() {
        for (;;) {
            int block = nextBlock_.fetch_add(1);
            if (block >= blockCount) return;
            // The block's slot is free once the block a window before it is settled.
            for (int settled; block >= (settled = settled_.load(std::memory_order_acquire)) + window_;)
                settled_.wait(settled);
            if (stop_.load()) return;
            Slot& slot = slots_[block % window_];
            int first = block * blockPoints;
            int count = std::min(blockPoints, scanPoints - first);
            bool wantSumSteps = sumLimitSet_.load(std::memory_order_relaxed);
            for (int i = 0; i < count; ++i) {
                if (stop_.load(std::memory_order_relaxed)) return;
                computePoint(plane_, first + i, slot.records[i], &slot.logs[i * maxSumSteps], wantSumSteps);
                // After a fresh sum in this block, sumLimit is set for the rest of it.
                wantSumSteps = wantSumSteps || slot.records[i].sumStarted;
            }
            settleTail(slot, count);
            slot.readyBlock.store(block, std::memory_order_release);
            slot.readyBlock.notify_all();
        }
    }

    const RendererState plane_;
    const int window_;
    std::vector<Slot> slots_;
    std::atomic<int> nextBlock_{0};
    std::atomic<int> settled_{0};
    std::atomic<bool> stop_{false};
    std::atomic<bool> sumLimitSet_{false};  // some settled point has set sumLimit
    PointRecord spare_;                      // the caller's own, for recomputed points
    std::unique_ptr<TermLog[]> spareLogs_{new TermLog[maxSumSteps]};
    std::vector<std::thread> workers_;
};

}  // namespace

bool workersSuit(const RendererState& r, unsigned threads) {
    double s = std::nearbyint(double(r.firstStep));
    return threads > 1 && s >= 0 && s <= 32767;
}

unsigned defaultScanThreads() {
    // The cores this process may run on, which a container or taskset can
    // make fewer than the machine's.
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof cores, &cores) == 0) return std::max(1, CPU_COUNT(&cores));
    return std::max(1u, std::thread::hardware_concurrency());
}

void scanWithWorkers(RendererState& r, ScanSink& sink, unsigned threads) {
    r.rowBound = r.screenHeight;
    r.columnBound = r.screenWidth;
    Engine engine(r, threads);
    engine.settle(r, sink);
}
