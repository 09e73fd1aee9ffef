#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "pointEnv.h"

using namespace kalmeron;

namespace {

struct SinglePointCase {
    const char* name;
    float firstStep, rowRate, columnRate;
    int16_t colour;
    int plots;
    float exponentSum;  // NAN: not checked
    int16_t sumLimit;
};

// Each is the first point of a picture, so nothing is carried in.
const SinglePointCase singlePoints[] = {
    {"step256 rate2: zero term floored", 256, 2, 0, 91, 1, -0.0899447f, 256},
    {"step256 rate0", 256, 0, 0, 91, 1, -0.0899447f, 256},
    {"step256 rate3", 256, 3, 0, 5, 1, NAN, 256},
    {"step256 rate3.5", 256, 3.5f, 0, 2, 1, NAN, 256},
    {"step256 rate4: positive sum", 256, 4, 0, 0, 1, NAN, 256},
    {"step256 warm-up escape keeps sumLimit 0", 256, 1E17f, 0, 1, 1, 0, 0},
    {"step1 rates 0", 1, 0, 0, 91, 256, -0.0902975f, 256},
    {"step1 rates 2", 1, 2, 2, 91, 256, -0.0902975f, 256},
    {"step1 rates 3 and 3.5", 1, 3, 3.5f, 3, 256, NAN, 256},
    {"step1 rates 3.5", 1, 3.5f, 3.5f, 15, 256, NAN, 256},
    {"step255 rates 8: plotted twice, sum positive", 255, 8, 8, 0, 2, 30.681f, 256},
    {"step255 warm-up escape as first point", 255, 2, 1E17f, 1, 1, 0, 0},
    {"255.5 rounds to 256", 255.5f, 3, 0, 5, 1, NAN, 256},
    {"256.5 rounds to 256", 256.5f, 3, 0, 5, 1, NAN, 256},
    {"257.5 rounds to 258: no step at all", 257.5f, 3, 0, -1, 0, 0, 256},
    {"-0.5 rounds to 0: 257 steps", -0.5f, 0, 0, 91, 257, NAN, 256},
};

TEST(IteratePoint, SinglePointsFromAFreshStart) {
    for (const SinglePointCase& c : singlePoints) {
        SCOPED_TRACE(c.name);
        PointSetting r = pointSetting(c.firstStep);
        PointOutcome out = runPoint(r, c.rowRate, c.columnRate);
        EXPECT_EQ(out.error, 0);
        EXPECT_EQ(out.colour, c.colour);
        EXPECT_EQ(out.plots, c.plots);
        EXPECT_EQ(r.carried.sumLimit, c.sumLimit);
        if (!std::isnan(c.exponentSum)) {
            EXPECT_NEAR(r.carried.exponentSum, c.exponentSum, 5e-4f * std::fabs(c.exponentSum) + 1e-9f);
        }
    }
}

TEST(IteratePoint, CarriedSumDecidesAWarmUpEscape) {
    PointSetting r = pointSetting(255);
    ASSERT_EQ(runPoint(r, 8, 8).colour, 0);
    PointOutcome next = runPoint(r, 2, 1E17f);
    EXPECT_EQ(next.colour, 0);
    EXPECT_EQ(next.plots, 2);  // colour 1 at the escape, then sum step 256
    EXPECT_NEAR(r.carried.exponentSum, 7.655f, 5e-3f);

    PointSetting small = pointSetting(255);
    runPoint(small, 3, 3);
    EXPECT_NEAR(small.carried.exponentSum, -0.001487f, 1e-5f);
    EXPECT_EQ(runPoint(small, 2, 1E17f).colour, 91);
}

TEST(IteratePoint, EscapeLimitIsStrict) {
    // The warm-up orbit lands on the limit exactly and does not escape, so
    // the sum step runs and its huge orbit overflows the single.
    const float limit = 1E16f;
    PointSetting onLimit = pointSetting(256);
    EXPECT_EQ(runPoint(onLimit, 4 * limit, 0).error, errorNumber::overflow);

    PointSetting above = pointSetting(256);
    PointOutcome out = runPoint(above, 4 * std::nextafter(limit, INFINITY), 0);
    EXPECT_EQ(out.error, 0);
    EXPECT_EQ(out.colour, 1);
}

TEST(IteratePoint, Failures) {
    struct Case {
        float firstStep, rowRate;
        uint16_t error;
        int plots;
    } cases[] = {
        {-0.51f, 0, errorNumber::subscriptOutOfRange, 0},
        {-2, 0, errorNumber::subscriptOutOfRange, 0},      // step -2 runs, -1 fails
        {32767.5f, 0, errorNumber::overflow, 0},           // converts to 32768
        {-32768.5f, 0, errorNumber::subscriptOutOfRange, 0},
        {256, 1E14f, errorNumber::overflow, 0},            // sum step's orbit is about -6.25E40
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstStep);
        PointSetting r = pointSetting(c.firstStep);
        PointOutcome out = runPoint(r, c.rowRate, 0);
        EXPECT_EQ(out.error, c.error);
        EXPECT_EQ(out.plots, c.plots);
    }
    // A failure after an escape: the point was already plotted in colour 1.
    PointSetting r = pointSetting(-2);
    PointOutcome out = runPoint(r, 1E17f, 0);
    EXPECT_EQ(out.error, errorNumber::subscriptOutOfRange);
    EXPECT_EQ(out.plots, 1);
    EXPECT_EQ(out.colour, 1);
}

TEST(IteratePoint, ColourRuleRoundsTiesToEvenAndWraps) {
    struct Case {
        float exponentSum;
        int16_t colour;
    } cases[] = {
        {-0.0625f, 63},  // 62.5 rounds to 62
        {0.0f, 1},
        {-0.254f, 255},
        {-0.255f, 1},
        {-0.405f, 151},
        {-0.1875f, 189},  // 187.5 rounds to 188
        {-0.3125f, 58},   // 312.5 rounds to 312, past the wrap
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exponentSum);
        PointState point{};
        applyColourRule(point, c.exponentSum);
        EXPECT_EQ(point.colour, c.colour);
    }
}

TEST(IteratePoint, ExactlyZeroSumIsNotPositive) {
    // With these rates sum step 255 has a term of exactly 1: ln 1 + 0 is 0,
    // which is not positive, so it takes the colour rule and gives colour 1.
    PointSetting r = pointSetting(255);
    PointOutcome out = runPoint(r, 0.543240488f, 1.5f);
    ASSERT_EQ(out.error, 0);
    ASSERT_EQ(out.colours.size(), 2u);
    EXPECT_EQ(out.colours[0], 1);
}

}  // namespace
