/*
 * Computes a run of consecutive picture points in SIMD lanes and turns each lane's outcome into a
 * point record. The run is cut at row ends, since the points of one lane call share a row rate.
 * Points whose rates raise an error come back as left, with no exception passed on. A result must
 * pass laneResultFits before takeLaneResult reads it.
 */
#include "renderer/fastScan/private/blockInLanes.h"

#include <algorithm>
#include <cmath>

#include "renderer/scan/scan.h"

namespace kalmeron {

int16_t firstLaneStep(const DerivedPlane& plane) {
    const float firstStep = plane.entries.firstStep;
    // NaN fails both comparisons and so gives -1 too. Rounding follows the current mode, by
    // default ties to even: 2.5 gives 2.
    return firstStep >= 0 && firstStep <= 32767 ? static_cast<int16_t>(std::lrint(firstStep)) : int16_t{-1};
}

void computeRowsInLanes(const DerivedPlane& plane, int first, int count, bool keepSumSteps, SumStep* sumSteps,
                        LaneResults& out) {
    struct {
        void poll() {}
    } quiet;
    float columnRates[blockPoints];
    bool ratesFine[blockPoints];
    out.keepSumSteps = keepSumSteps;
    const int scanColumns = scanGridOf(plane).columns;
    for (int start = 0; start < count;) {
        int row = (first + start) / scanColumns;
        // With 100 columns, first 90 and count 30, the pieces are 0 to 9 and 10 to 29.
        int end = std::min(count, (row + 1) * scanColumns - first);
        Carried w{};
        w.row = static_cast<int16_t>(row);
        bool rowFine = true;
        try {
            setRowRate(plane, w, quiet);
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
                setColumnRate(plane, w, quiet);
                columnRates[i] = w.rate.values[1];
            } catch (const RunTimeError&) {
                ratesFine[i] = false;
            }
        }
        if (rowFine) {
            // The first step is narrowed unchecked, so it must already be one that firstLaneStep
            // accepts.
            LanePoints points{w.rate.values[0], plane.orbitStart, plane.escapeLimit,
                              static_cast<int16_t>(std::lrint(plane.entries.firstStep)), plane.stepLimit, end - start,
                              columnRates + start, keepSumSteps, maxSumSteps, sumSteps + start * maxSumSteps,
                              out.outcomes + start, out.sums + start, out.colours + start, out.escapeSteps + start,
                              out.steps + start, out.terms + start};
            computeInLanes(points);
        }
        // The lanes also ran these points, on a placeholder rate of 0, so their outcomes are
        // overwritten.
        for (int i = start; i < end; ++i)
            if (!ratesFine[i]) out.outcomes[i] = LaneOutcome::left;
        start = end;
    }
}

bool laneResultFits(const LaneResults& lanes, int i, bool wantSumSteps) {
    LaneOutcome outcome = lanes.outcomes[i];
    return outcome == LaneOutcome::summed ||
           (outcome == LaneOutcome::escaped && (lanes.keepSumSteps || !wantSumSteps));
}

// Any outcome but summed is read as escaped, so a left point must not get here.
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

}  // namespace kalmeron
