// Sum steps within one binade against logSum's chain, step by step: the
// steps taken must give the chain's sum bit for bit, and the run must stop
// at the step that leaves the binade or fails the quick test.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>
#include <vector>

#include "renderer/fastScan/private/binadeSteps.h"
#include "renderer/scan/iteratePoint.h"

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

}  // namespace
