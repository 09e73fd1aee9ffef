#include "renderer/fastScan/private/pointRecord.h"

#include <algorithm>
#include <bit>
#include <climits>

#include "renderer/fastScan/private/binadeRunLanes.h"
#include "renderer/fastScan/private/binadeSteps.h"
#include "renderer/scan/scan.h"

namespace kalmeron {

namespace {

// Watches one point computed on a worker, from a zero sum.
struct RecordingEnv {
    const Carried& w;
    const PointState& p;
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
            record.escapeStep = p.step;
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

}  // namespace

void computePoint(const DerivedPlane& plane, int index, PointRecord& record, SumStep* sumSteps, bool wantSumSteps) {
    Carried w{};
    PointState p{};
    const int columns = scanGridOf(plane).columns;
    w.row = static_cast<int16_t>(index / columns);
    w.column = static_cast<int16_t>(index % columns);
    // Run every sum step (settling cuts them to the carried limit), or, when
    // they are not wanted, none: a limit below any step ends the point right
    // after a warm-up escape, and the sum loop's own start sets it anyway.
    w.sumLimit = wantSumSteps ? plane.stepLimit : INT16_MIN;
    w.exponentSum = 0;
    record = PointRecord{};
    record.colour = -1;
    RecordingEnv env{w, p, record, sumSteps};
    bool rowDone = false;
    try {
        setRowRate(plane, w, env);
        rowDone = true;
        setColumnRate(plane, w, env);
        iteratePoint(plane, w, p, env, w.column, w.row);
    } catch (const RunTimeError& error) {
        record.failed = true;
        record.failedAtRow = !rowDone;
        record.error = error;
    }
    record.exponentSum = w.exponentSum;
    record.stepsSkipped = record.escaped && !wantSumSteps;
}

bool composable(const PointRecord& record) { return record.escaped && !record.failed && !record.stepsSkipped; }

void composeRuns(PointRecord& record, const SumStep* sumSteps, double* segmented,
                 const uint32_t (&binades)[likelyBinades]) {
    for (BinadeRun& run : record.runs) run = {};
    if (!composable(record)) return;
    // As replay colours a point whose sum stays positive.
    bool lastKept = record.terms > 0 && sumSteps[record.terms - 1].offset == record.steps - 1;
    record.positiveColour = lastKept ? 0 : 1;
    record.segmentLength = static_cast<int16_t>(layOutSegments(sumSteps, record.terms, segmented));
    for (int k = 0; k < likelyBinades; ++k)
        if (binades[k] != 0) record.runs[k] = runInLanes(segmented, record.segmentLength, binades[k]);
}

bool replayComposed(Carried& c, const PointRecord& record, const double* segmented, Settled& settled) {
    if (!composable(record) || record.segmentLength < 0 || c.sumLimit - record.escapeStep < record.steps)
        return false;
    const uint32_t binade = integerBinadeOf(c.exponentSum);
    if (binade == 0) return false;
    const BinadeRun* run = std::find_if(record.runs, record.runs + likelyBinades,
                                        [&](const BinadeRun& run) { return run.biased == binade; });
    BinadeRun composed;
    if (run == record.runs + likelyBinades) {
        composed = runInLanes(segmented, record.segmentLength, binade);
        run = &composed;
    }
    if (!takeRun(c.exponentSum, *run)) return false;
    settled = {record.positiveColour, false};
    return true;
}

Settled replay(const DerivedPlane& plane, Carried& c, const PointRecord& record, const SumStep* sumSteps) {
    if (!record.escaped) {
        if (record.sumStarted) {
            c.exponentSum = record.exponentSum;
            c.sumLimit = plane.stepLimit;
        }
        return {record.colour, record.failed};
    }
    int first = record.escapeStep + 1;
    // The steps first to sumLimit that the worker recorded.
    int count = std::clamp(c.sumLimit - first + 1, 0, int{record.steps});
    // The worker's failure shows only if the carried limit reaches it.
    bool reachesFailure = count == record.steps && first + count <= c.sumLimit;
    Settled settled{1, record.failed && reachesFailure};
    // Only when the replay ends where the worker's run ended is that run's end this one's.
    bool mayJoin = count == record.steps;
    const int16_t divisor = plane.stepLimit;
    // The kept steps up to the carried limit; their places only grow.
    int end = record.terms;
    while (end > 0 && sumSteps[end - 1].offset >= count) --end;
    // The sum stays in a register: this loop is the scan's serial part. A
    // step that fails leaves c.exponentSum as the sequential scan does.
    float sum = c.exponentSum;
    for (int k = 0; k < end; ++k) {
        // A join only saves steps: skipping its test changes nothing.
        k += stepsWithinBinade(sum, sumSteps + k, end - k);
        if (k == end) break;
        const SumStep& step = sumSteps[k];
        c.exponentSum = sum;
        float next = sumWithLog(sum, step.log);
        if (!sumIsPositive(next)) {
            c.exponentSum = next;
            next = sumDivided(next, divisor);
        }
        sum = next;
        bool meets = std::bit_cast<uint32_t>(sum) == std::bit_cast<uint32_t>(step.sumAfter);
        if (mayJoin && meets && step.offset + 1 < count) {
            c.exponentSum = record.exponentSum;
            settled.colour = record.lastColour;
            return settled;
        }
    }
    c.exponentSum = sum;
    // Only the colour of the last step shows; one that escaped again leaves 1.
    if (end > 0 && sumSteps[end - 1].offset == count - 1) {
        if (sumIsPositive(sum)) {
            settled.colour = 0;
        } else {
            PointState point{};
            applyColourRule(point, sum);
            settled.colour = point.colour;
        }
    }
    return settled;
}

}  // namespace kalmeron
