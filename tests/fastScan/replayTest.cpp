// The replay: a point's record, made ahead from a zero sum by the scalar
// worker or by the lanes, finished from a carried state as the reference
// scan finishes the same point from that state: the colour it is left
// showing, the failure and its place, the sum and the limit it carries on.
#include <gtest/gtest.h>

#include <bit>
#include <optional>
#include <utility>
#include <vector>

#include "renderer/fastScan/private/binadeRunLanes.h"
#include "renderer/fastScan/private/blockInLanes.h"
#include "renderer/fastScan/private/pointRecord.h"
#include "renderer/scan/scan.h"

using namespace kalmeron;

namespace {

struct Finished {
    int16_t colour = -1;  // the last plotted
    std::optional<std::pair<uint16_t, CodePlace>> failure;
    uint32_t sum = 0;
    int16_t sumLimit = 0;
    bool operator==(const Finished&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Finished& f) {
    os << "colour " << f.colour << ", sum bits " << std::hex << f.sum << std::dec << ", limit " << f.sumLimit;
    if (f.failure) os << ", error " << f.failure->first << " at place " << int(f.failure->second);
    return os;
}

struct CarriedState {
    float sum;
    int16_t sumLimit;
};

Carried atPoint(int index, CarriedState carried) {
    Carried r{};
    r.row = static_cast<int16_t>(index / screenSize::grid.columns);
    r.column = static_cast<int16_t>(index % screenSize::grid.columns);
    r.exponentSum = carried.sum;
    r.sumLimit = carried.sumLimit;
    return r;
}

// The reference scan's lines for the one point, from the carried state.
Finished reference(const DerivedPlane& plane, int index, CarriedState carried) {
    struct {
        int16_t colour = -1;
        void poll() {}
        void plot(int16_t, int16_t, int16_t c) { colour = c; }
    } env;
    Carried r = atPoint(index, carried);
    Finished out;
    try {
        setRowRate(plane, r, env);
        setColumnRate(plane, r, env);
        iteratePoint(plane, r, env, r.column, r.row);
    } catch (const RunTimeError& e) {
        out.failure = {e.code, e.where};
    }
    out.colour = env.colour;
    out.sum = std::bit_cast<uint32_t>(r.exponentSum);
    out.sumLimit = r.sumLimit;
    return out;
}

Finished replayed(const DerivedPlane& plane, int index, CarriedState carried, const PointRecord& record,
                  const SumStep* sumSteps) {
    Carried r = atPoint(index, carried);
    Finished out;
    try {
        Settled settled = replay(plane, r, record, sumSteps);
        out.colour = settled.colour;
        if (settled.fails) out.failure = {record.error.code, record.error.where};
    } catch (const RunTimeError& e) {
        out.failure = {e.code, e.where};
    }
    out.sum = std::bit_cast<uint32_t>(r.exponentSum);
    out.sumLimit = r.sumLimit;
    return out;
}

// Sums as a scan carries them (a sum loop's sum stays within some tens of
// thousands either way), both signs of zero, and the limit unset (0), set
// (256), or cutting a warm-up escape's sum steps short.
const CarriedState carriedStates[] = {
    {0, 0},        {0, 256},       {-0.0f, 256}, {1e-30f, 256}, {0.5f, 256},  {16.25f, 256}, {22000, 256},
    {-1e-6f, 256}, {-0.5f, 256},   {-7.7f, 256}, {-300, 256},   {-2e4f, 256}, {3.5f, 0},     {-3.5f, 0},
    {2.5f, 255},   {-2.5f, 100},   {-0.1f, 1},   {9.5f, -5},
};

TEST(Replay, FromAnyCarriedStateEqualsTheReferenceScan) {
    struct Plane {
        const char* name;
        Entries entries;
        bool escapes;  // some of the points replayed escape in the warm-up
    } planes[] = {
        {"escape-heavy", {1, -3, 12, -3, 12}, true},
        {"mostly warm-up escapes", {240, 10, 10, 10, 10}, true},
        {"zero-width sums across rows", {254, -1E17f, 1E17f, 0, 959.9998779296875f}, true},
        {"a term that overflows after an escape", {1, 0, 1.28E-4f, 0, 4.8E25f}, true},
        {"a subscript out of range after an escape", {-2, -1E17f, 1E17f, -1E17f, 1E17f}, true},
        {"an orbit that overflows in a sum step", {256, 0, 0, 0, 2E14f}, false},
        {"the full picture 1, 2, 4, 2, 4", {1, 2, 4, 2, 4}, true},
    };
    for (const Plane& p : planes) {
        SCOPED_TRACE(p.name);
        const DerivedPlane plane = planeOf(p.entries);
        bool lanes = lanesFit(firstLaneStep(plane), plane.stepLimit);
        int escapes = 0, laneRecords = 0;
        std::vector<SumStep> steps(maxSumSteps), laneSteps(blockPoints * maxSumSteps);
        for (int index = 0; index < screenSize::grid.points(); index += 101) {
            // The worker's records, with the sum steps and without, and the lanes' where they take the point.
            std::vector<std::pair<const char*, PointRecord>> records;
            std::vector<std::vector<SumStep>> recordSteps;
            for (bool wantSumSteps : {true, false}) {
                PointRecord record;
                computePoint(plane, index, record, steps.data(), wantSumSteps);
                records.push_back({wantSumSteps ? "worker" : "worker, sum steps skipped", record});
                recordSteps.push_back(steps);
            }
            escapes += records[0].second.escaped;
            for (bool keepSumSteps : {true, false}) {
                if (!lanes) break;
                LaneResults results;
                int count = std::min(blockPoints, static_cast<int>(screenSize::grid.points()) - index);
                computeRowsInLanes(plane, index, count, keepSumSteps, laneSteps.data(), results);
                if (!laneResultFits(results, 0, keepSumSteps)) continue;
                PointRecord record;
                takeLaneResult(results, 0, record);
                records.push_back({keepSumSteps ? "lanes" : "lanes, sum steps skipped", record});
                recordSteps.emplace_back(laneSteps.begin(), laneSteps.begin() + maxSumSteps);
                ++laneRecords;
            }
            for (const CarriedState& carried : carriedStates) {
                Finished expected = reference(plane, index, carried);
                for (size_t k = 0; k < records.size(); ++k) {
                    const PointRecord& record = records[k].second;
                    // A record without its sum steps stands only where the carried limit ends the point at its
                    // escape; elsewhere the block scan computes the point again, with them.
                    if (record.stepsSkipped && record.escapeStep + 1 <= carried.sumLimit) continue;
                    EXPECT_EQ(replayed(plane, index, carried, record, recordSteps[k].data()), expected)
                        << records[k].first << ": point " << index << ", carried sum " << carried.sum << ", limit "
                        << carried.sumLimit;
                }
            }
        }
        EXPECT_EQ(escapes > 0, p.escapes) << escapes << " warm-up escapes among the points replayed";
        if (lanes) {
            EXPECT_GT(laneRecords, 0);
        }
    }
}

// The replay at once, from the runs a record's steps compose into: where it
// takes the record, the replay's colour, sum and limit; where it does not,
// nothing changed. Positive carried sums in the binades a scan carries
// them through, at a binade's edges (where a run leaves it) and inside,
// with the runs composed ahead for the carried sum's binade, for others
// only (the replay composes its own), or for none; limits that run every
// step, that cut them short, and 0.
TEST(Replay, AtOnceEqualsTheReplayWhereItHolds) {
    struct Plane {
        const char* name;
        Entries entries;
    } planes[] = {
        {"escape-heavy", {1, -3, 12, -3, 12}},
        {"escapes of 16 steps", {240, -3, 12, -3, 12}},
        {"the full picture 1, 2, 4, 2, 4", {1, 2, 4, 2, 4}},
    };
    std::vector<float> sums;
    for (int e : {-3, 0, 4, 9, 13, 17, 20, 24, 30})
        for (float f : {1.0f, 1.0001f, 1.3f, 1.7f, 1.9999f})
            sums.push_back(std::ldexp(f, e));
    sums.push_back(std::nextafter(std::ldexp(1.0f, 20), 0.0f));
    sums.push_back(std::nextafter(std::ldexp(1.0f, 20), 1e30f));
    int taken = 0, left = 0;
    for (const Plane& p : planes) {
        SCOPED_TRACE(p.name);
        const DerivedPlane plane = planeOf(p.entries);
        std::vector<SumStep> steps(maxSumSteps);
        std::vector<double> segmented(segmentedRoom);
        for (int index = 0; index < screenSize::grid.points(); index += 997) {
            PointRecord worker;
            computePoint(plane, index, worker, steps.data(), true);
            if (!worker.escaped) continue;
            for (float sum : sums)
                for (int16_t limit : {int16_t{256}, int16_t{250}, int16_t{0}}) {
                    const CarriedState carried{sum, limit};
                    const uint32_t binade = integerBinadeOf(sum);
                    const uint32_t ahead[][likelyBinades] = {{binade, 0, 0}, {binade + 1, binade > 1 ? binade - 1 : 0, 0}, {0, 0, 0}};
                    Finished expected = reference(plane, index, carried);
                    for (const auto& binades : ahead) {
                        PointRecord record = worker;
                        composeRuns(record, steps.data(), segmented.data(), binades);
                        Carried r = atPoint(index, carried);
                        Settled settled;
                        if (!replayComposed(r, record, segmented.data(), settled)) {
                            EXPECT_EQ(std::bit_cast<uint32_t>(r.exponentSum), std::bit_cast<uint32_t>(sum));
                            ++left;
                            continue;
                        }
                        ++taken;
                        EXPECT_FALSE(settled.fails);
                        Finished got{settled.colour, std::nullopt, std::bit_cast<uint32_t>(r.exponentSum), r.sumLimit};
                        EXPECT_EQ(got, expected) << "point " << index << ", carried sum " << sum << ", limit "
                                                 << limit << ", runs ahead for " << binades[0];
                    }
                }
        }
    }
    EXPECT_GT(taken, 1000);
    EXPECT_GT(left, 1000);
}

}  // namespace
