// Sum steps within one binade against logSum's chain, step by step: the
// steps taken must give the chain's sum bit for bit, and the run must stop
// at the step that leaves the binade or fails the quick test. The steps
// composed into a run against the steps one by one: the run must hold from
// exactly the sums the steps stay inside from, and give their sum; in
// lanes, on every target, it must be the scalar run.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>
#include <vector>

#include "renderer/fastScan/private/binadeRunLanes.h"
#include "renderer/fastScan/private/binadeSteps.h"
#include "renderer/scan/iteratePoint.h"
#include "everyLaneTarget.h"

using namespace kalmeron;

namespace {

uint32_t bitsOf(float f) { return std::bit_cast<uint32_t>(f); }

// Steps of genuine logarithms: terms spread evenly in log between the bounds.
std::vector<SumStep> stepsOf(std::vector<float> terms) {
    std::vector<SumStep> steps;
    for (float term : terms) steps.push_back({termLog(term), 0.0f, static_cast<uint16_t>(steps.size())});
    return steps;
}

std::vector<float> termsBetween(float low, float high, int count, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> spread(std::log(low), std::log(high));
    std::vector<float> terms;
    for (int i = 0; i < count; ++i) terms.push_back(static_cast<float>(std::exp(spread(random))));
    return terms;
}

// A term whose logarithm puts the sum next to a midpoint of the single's
// grid, where the quick test cannot tell.
float termNearMidpoint(float sum) {
    for (float term = 1.5f;; term = std::nextafter(term, 2.0f)) {
        double ln = termLog(term).ln;
        if (!quickLogSumRoundingHolds(ln, ln + double(sum))) return term;
    }
}

TEST(BinadeSteps, GiveLogSumsChain) {
    struct Case {
        const char* name;
        float sum;
        std::vector<float> terms;
        bool runsAll;   // every step stays in the binade
        int stopsAt;    // otherwise: where the run must stop (-1: anywhere before the end)
    } cases[] = {
        {"hundreds, logs either way", 384, termsBetween(0.4f, 2.5f, 200, 1), true, 0},
        {"a million, logs far smaller", 1e6f, termsBetween(0.99f, 1.01f, 200, 2), true, 0},
        {"a term of 1, a log of 0", 384, {1.0f, 1.0f, 2.0f}, true, 0},
        {"climbing out of its binade", 500, termsBetween(3, 20, 50, 4), false, -1},
        {"falling out of its binade", 270, termsBetween(0.1f, 0.3f, 50, 5), false, -1},
        {"a step across many binades", 1e-30f, {20.0f}, false, 0},
        {"a sum of 0", 0, {2.0f}, false, 0},
        {"a negative sum", -5, {2.0f}, false, 0},
        {"the top binade", 0x1.8p127f, {2.0f}, false, 0},
        {"a step next to a midpoint", 384, {2.0f, 1.25f, termNearMidpoint(384 + float(std::log(2.0) + std::log(1.25))), 2.0f}, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<SumStep> steps = stepsOf(c.terms);
        int count = static_cast<int>(steps.size());
        float sum = c.sum;
        int taken = stepsWithinBinade(sum, steps.data(), count);
        float chain = c.sum;
        for (int k = 0; k < taken; ++k) chain = sumWithLog(chain, steps[k].log);
        EXPECT_EQ(bitsOf(sum), bitsOf(chain));
        if (c.runsAll) {
            EXPECT_EQ(taken, count);
        } else if (c.stopsAt >= 0) {
            EXPECT_EQ(taken, c.stopsAt);
        } else {
            EXPECT_LT(taken, count);
            EXPECT_GT(taken, 0);
        }
        if (taken < count && sum > 0) {
            // The next step leaves the binade, or is an eighth of its bottom or more,
            // or the quick test fails there.
            double ln = steps[taken].log.ln;
            uint32_t after = bitsOf(sumWithLog(sum, steps[taken].log));
            bool leaves = after >> 23 != bitsOf(sum) >> 23 || (after & 0x7FFFFF) == 0 || (after & 0x7FFFFF) == 0x7FFFFF ||
                          std::fabs(ln) >= std::ldexp(1.0, std::ilogb(sum) - 3);
            EXPECT_TRUE(leaves || !quickLogSumRoundingHolds(ln, ln + double(sum))) << "stopped at " << taken;
        }
    }
}

constexpr int maxSteps = 256;

std::vector<float> concatenated(std::vector<std::vector<float>> parts) {
    std::vector<float> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

float withUnits(uint32_t biased, int64_t units) {
    return std::bit_cast<float>((biased << 23) | static_cast<uint32_t>(units & 0x7FFFFF));
}

// Runs of steps that drift up, drift down, dip below their start and come
// back, rise and fall back, and runs that cannot hold (a step next to a
// midpoint, a step an eighth of the binade or more), in a binade of their
// own.
struct RunCase {
    const char* name;
    float sum;  // its binade is the run's
    std::vector<float> terms;
    bool holdsSomewhere;
};

std::vector<RunCase> runCases() {
    return {
        {"no step", 384, {}, true},
        {"up, in hundreds", 300, termsBetween(1.5f, 3, 60, 11), true},
        {"down, in hundreds", 500, termsBetween(0.3f, 0.7f, 60, 12), true},
        {"a dip and back", 260, concatenated({termsBetween(0.2f, 0.5f, 30, 13), termsBetween(2, 5, 60, 14)}), true},
        {"a peak and back", 500, concatenated({termsBetween(2, 5, 30, 15), termsBetween(0.2f, 0.5f, 60, 16)}), true},
        {"a million, 256 steps either way", 1.2e6f, termsBetween(0.01f, 100, 256, 17), true},
        {"2^24 and up, small logs", 2.5e7f, termsBetween(0.5f, 2, 200, 18), true},
        {"a step next to a midpoint", 384, {2.0f, 1.25f, termNearMidpoint(384 + float(std::log(2.0) + std::log(1.25))), 2.0f}, false},
        {"a step of an eighth of the binade", 300, {2.0f, 1e15f}, false},
    };
}

// Where the steps one by one stay inside, the run holds and ends where they
// do; elsewhere it does not hold. Starts from both edges of the binade, where
// a dip or a peak leaves it, and across it.
TEST(BinadeRuns, HoldExactlyWhereTheStepsStayInside) {
    for (const RunCase& c : runCases()) {
        SCOPED_TRACE(c.name);
        std::vector<SumStep> steps = stepsOf(c.terms);
        const int count = static_cast<int>(steps.size());
        const uint32_t biased = integerBinadeOf(c.sum);
        ASSERT_NE(biased, 0u);
        BinadeRun run = runWithinBinade(steps.data(), count, biased);
        EXPECT_EQ(run.biased != 0, c.holdsSomewhere);
        std::vector<int64_t> starts;
        std::mt19937 random(7);
        for (int64_t k = 0; k < 4000; ++k) {
            starts.push_back(0x800000 + k);
            starts.push_back(0xFFFFFF - k);
            starts.push_back(0x800000 + int64_t(random() % 0x800000));
        }
        int held = 0, left = 0;
        for (int64_t units : starts) {
            float sum = withUnits(biased, units);
            float oneByOne = sum;
            bool inside = stepsWithinBinade(oneByOne, steps.data(), count) == count;
            float composed = sum;
            bool holds = takeRun(composed, run);
            // The run also asks its start to lie strictly inside.
            bool startInside = units > 0x800000 && units < 0xFFFFFF;
            ASSERT_EQ(holds, inside && startInside) << "from units " << std::hex << units;
            if (holds) {
                ASSERT_EQ(bitsOf(composed), bitsOf(oneByOne)) << "from units " << std::hex << units;
            } else {
                ASSERT_EQ(bitsOf(composed), bitsOf(sum));
            }
            held += holds;
            left += !holds;
        }
        if (c.holdsSomewhere) {
            EXPECT_GT(held, 0);
        }
        EXPECT_GT(left, 0) << "every start held: the case tests no edge";
    }
}

// A run after a run is the run of all their steps, wherever it is cut; runs
// of different binades, or one that cannot hold, compose into none.
TEST(BinadeRuns, ComposeOneAfterAnother) {
    auto same = [](const BinadeRun& a, const BinadeRun& b) {
        return a.biased == b.biased && a.shift == b.shift && a.low == b.low && a.high == b.high;
    };
    for (const RunCase& c : runCases()) {
        SCOPED_TRACE(c.name);
        std::vector<SumStep> steps = stepsOf(c.terms);
        const int count = static_cast<int>(steps.size());
        const uint32_t biased = integerBinadeOf(c.sum);
        BinadeRun whole = runWithinBinade(steps.data(), count, biased);
        for (int cut = 0; cut <= count; ++cut) {
            BinadeRun joined = followedBy(runWithinBinade(steps.data(), cut, biased),
                                          runWithinBinade(steps.data() + cut, count - cut, biased));
            EXPECT_TRUE(same(joined, whole)) << "cut at " << cut;
        }
        BinadeRun other = runWithinBinade(steps.data(), count, biased + 1);
        EXPECT_EQ(followedBy(whole, other).biased, 0u);
    }
}

// Sums that take no integers have no run to take.
TEST(BinadeRuns, NoRunHoldsOutsideTheBinadesOfIntegers) {
    std::vector<SumStep> steps = stepsOf({2.0f});
    for (float sum : {0.0f, -0.0f, -5.0f, 1e-40f, 0x1.8p127f, std::numeric_limits<float>::infinity()}) {
        EXPECT_EQ(integerBinadeOf(sum), 0u) << sum;
        for (uint32_t biased : {1u, 127u, uint32_t{quickBinades}}) {
            float taken = sum;
            EXPECT_FALSE(takeRun(taken, runWithinBinade(steps.data(), 1, biased))) << sum;
            EXPECT_EQ(bitsOf(taken), bitsOf(sum));
        }
    }
}

// The runs in lanes, once for each lane target this CPU has: the scalar
// run, field for field, for every length up to a record's 256 steps (the
// segments' lengths and their last, shorter ones), with a step that fails
// at each place a segment can hold it.
class BinadeRunLanes : public hwy::TestWithParamTarget {};
HWY_TARGET_INSTANTIATE_TEST_SUITE_P(BinadeRunLanes);

TEST_P(BinadeRunLanes, AreTheScalarRun) {
    std::vector<float> terms = termsBetween(0.05f, 20, 256, 21);
    std::vector<SumStep> all = stepsOf(terms);
    std::vector<double> segmented(segmentedRoom);
    auto expectTheScalarRun = [&](const std::vector<SumStep>& steps, int count, uint32_t biased) {
        BinadeRun scalar = runWithinBinade(steps.data(), count, biased);
        int length = layOutSegments(steps.data(), count, segmented.data());
        BinadeRun lanes = runInLanes(segmented.data(), length, biased);
        EXPECT_EQ(lanes.biased, scalar.biased) << count << " steps, binade " << biased;
        EXPECT_EQ(lanes.shift, scalar.shift) << count << " steps, binade " << biased;
        EXPECT_EQ(lanes.low, scalar.low) << count << " steps, binade " << biased;
        EXPECT_EQ(lanes.high, scalar.high) << count << " steps, binade " << biased;
    };
    int held = 0;
    for (int count = 0; count <= maxSteps; ++count)
        for (uint32_t biased : {127u + 3, 127u + 9, 127u + 20, 127u + 24, uint32_t{quickBinades}}) {
            expectTheScalarRun(all, count, biased);
            held += runWithinBinade(all.data(), count, biased).biased != 0;
        }
    EXPECT_GT(held, 0);
    // A failing step at every place: next to a midpoint of the binade 2^8 to 2^9.
    const float midpointTerm = termNearMidpoint(384);
    for (int at = 0; at < 100; ++at) {
        std::vector<float> failing(terms.begin(), terms.begin() + 100);
        for (float& term : failing) term = std::clamp(term, 0.9f, 1.1f);
        failing[at] = midpointTerm;
        std::vector<SumStep> steps = stepsOf(failing);
        expectTheScalarRun(steps, 100, integerBinadeOf(384.0f));
    }
}

}  // namespace
