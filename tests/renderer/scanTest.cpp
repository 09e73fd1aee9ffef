#include <gtest/gtest.h>

#include "console/colourAttribute.h"
#include "pointEnv.h"
#include "programRun.h"

using namespace kalmeron;

namespace {

// The point (column, row) computed alone, with nothing carried in: right
// for points whose orbit never escapes in the warm-up.
int16_t lonePointColour(const DerivedPlane& scanned, int column, int row) {
    PointSetting r = pointSetting(scanned.entries.firstStep);
    float rowRate = rateAt(static_cast<int16_t>(row), scanned.yStep, scanned.yMin, CodePlace::rowRate);
    float columnRate = rateAt(static_cast<int16_t>(column), scanned.xStep, scanned.xMin, CodePlace::columnRate);
    return runPoint(r, rowRate, columnRate).colour;
}

TEST(Scan, CoversRowsAndColumnsToTheirBoundsAndDerivesThePlane) {
    FakePlatform platform;
    typeEntries(platform, {"250", "-1", "3", "-1.5", "3.5"});
    ProgramRun run = runProgramOn(platform);
    ASSERT_FALSE(run.exitStatus) << platform.output;
    const RendererVariables& r = run.state;
    EXPECT_EQ(r.carried.row, 481);
    EXPECT_EQ(r.carried.column, 641);
    EXPECT_EQ(r.plane.xMin, 1.0f);
    EXPECT_EQ(r.plane.yMin, 1.5f);
    EXPECT_EQ(r.plane.xStep, 2.0f / 640);
    EXPECT_EQ(r.plane.yStep, 2.0f / 480);
    EXPECT_EQ(r.plane.escapeLimit, 10000000272564224.0f);
    // Row 480 and column 640 were the last point computed: its rates stay.
    EXPECT_EQ(r.carried.rate.values[0], rateAt(480, r.plane.yStep, r.plane.yMin, CodePlace::rowRate));
    EXPECT_EQ(r.carried.rate.values[1], rateAt(640, r.plane.xStep, r.plane.xMin, CodePlace::columnRate));
    // Rates 1 to 3.5 never escape: every pixel is its own point's colour.
    std::vector<uint8_t> frame = platform.shownFrame;
    for (auto [column, row] : {std::pair{0, 0}, {639, 0}, {320, 240}, {0, 479}, {639, 479}, {17, 333}})
        EXPECT_EQ(frame[row * frameWidth + column], colourAttribute(lonePointColour(r.plane, column, row))) << column << "," << row;
}

TEST(Scan, ReversedAndZeroWidthPlanes) {
    struct Case {
        const char *x1, *x2;
    } cases[] = {{"-3", "1"}, {"-2.5", "2.5"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x1);
        FakePlatform platform;
        typeEntries(platform, {"250", c.x1, c.x2, "-1.2", "3.9"});
        ProgramRun run = runProgramOn(platform);
        const RendererVariables& r = run.state;
        EXPECT_EQ(r.plane.xMin, -std::stof(c.x1));
        EXPECT_EQ(r.plane.xMax, std::stof(c.x2));
        std::vector<uint8_t> frame = platform.shownFrame;
        for (int column : {0, 1, 200, 639})
            for (int row : {0, 100, 479})
                EXPECT_EQ(frame[row * frameWidth + column], colourAttribute(lonePointColour(r.plane, column, row))) << column << "," << row;
        if (r.plane.xStep == 0) {
            for (int column = 1; column < frameWidth; ++column) ASSERT_EQ(frame[100 * frameWidth + column], frame[100 * frameWidth]);
        }
    }
}

TEST(Scan, SumOfColumn640CarriesIntoTheNextRow) {
    // Every column value is 1E17, so each point of row 1 escapes at warm-up
    // step 255 and its one sum step starts from the sum left before it. Row 0
    // (row value 0) never escapes and leaves a positive sum of about 16.
    // Row 1's value is just below 2: its term alone is so small that only
    // that carried sum keeps column 0 positive (colour 0); column 1, which
    // inherits column 0's smaller sum, falls into the colour rule.
    FakePlatform platform;
    typeEntries(platform, {"254", "-1E17", "1E17", "0", "959.9998779296875"});
    ProgramRun run = runProgramOn(platform);
    const RendererVariables& r = run.state;
    ASSERT_EQ(r.carried.rate.values[1], 1E17f);
    ASSERT_LT(r.plane.yStep, 2.0f);
    std::vector<uint8_t> frame = platform.shownFrame;
    EXPECT_EQ(frame[0 * frameWidth + 0], 0);
    EXPECT_EQ(frame[1 * frameWidth + 0], 0);
    EXPECT_EQ(frame[1 * frameWidth + 1], 15);

    // The same row 1 point, with a fresh sum instead of the carried one.
    PointSetting alone = pointSetting(254);
    alone.carried.sumLimit = 256;
    EXPECT_NE(runPoint(alone, r.plane.yStep, 1E17f).colour, 0);
}

TEST(Scan, AllParametersZeroPaintOneColour) {
    FakePlatform platform;
    typeEntries(platform, {"256", "", "", "", ""});
    ProgramRun run = runProgramOn(platform);
    EXPECT_EQ(run.state.plane.xStep, 0.0f);
    EXPECT_EQ(run.state.plane.yStep, 0.0f);
    std::vector<uint8_t> frame = platform.shownFrame;
    for (uint8_t pixel : frame) ASSERT_EQ(pixel, 15);  // colour 91
}

}  // namespace
