/*
 * Holds logSum to the exact bits of extendedLogSum, with no tolerance. Random terms and sums are
 * compared first, then whole pictures scanned with each path, where one differing bit could travel
 * on in the carried sum. The neighbouring-single helpers are checked against std::nextafter.
 */
#include <gtest/gtest.h>

#include <bit>
#include <random>
#include <vector>

#include "renderer/logSum.h"
#include "renderer/scan.h"

namespace {

TEST(LogSum, SameSingleAsTheExtendedPath) {
    std::mt19937_64 random(20261222);
    // Drawing bit patterns instead of values gives tiny and huge exponents equal weight; pattern 1
    // is the smallest subnormal.
    std::uniform_int_distribution<uint32_t> positiveFloat(1, 0x7F7FFFFF);  // every positive finite single
    std::uniform_real_distribution<float> dividedSum(-0.41f, 0.0f), carriedSum(0.0f, 1e4f);
    int fallbacks = 0;
    const int cases = 2'000'000;
    for (int i = 0; i < cases; ++i) {
        float term = std::bit_cast<float>(positiveFloat(random));
        // Seven and four share no factor, so within 28 rounds termFloor meets each kind of sum
        // below.
        if (i % 7 == 0) term = termFloor;
        float sum;
        switch (i % 4) {
        case 0: sum = dividedSum(random); break;
        case 1: sum = carriedSum(random); break;
        case 2: sum = 0; break;
        default: sum = static_cast<float>(-std::log(static_cast<double>(term)));  // nearly cancels
        }
        float fast = logSum(termLog(term), sum);
        float exact = extendedLogSum(term, sum);
        ASSERT_EQ(std::bit_cast<uint32_t>(fast), std::bit_cast<uint32_t>(exact)) << "term " << term << " sum " << sum;
        TermLog t = termLog(term);
        double s = t.ln + sum;
        // Counts where plainly rounding the double sum gives another single than logSum returned.
        // The count is recorded, not limited.
        fallbacks += static_cast<float>(s) != fast;
    }
    RecordProperty("fallbacks", fallbacks);
}

// The whole scan, every point's last colour, with and without the shortcut.
struct FrameEnv {
    // Stays -1 where nothing was plotted, so a skipped point shows as a difference.
    std::vector<int16_t> colours = std::vector<int16_t>(641 * 481, -1);
    void poll() {}
    void plot(int16_t x, int16_t y, int16_t colour) { colours[y * 641 + x] = colour; }
};
struct ExtendedFrameEnv : FrameEnv {
    static constexpr bool extendedLogsOnly = true;
};

template <class Env>
std::pair<std::vector<int16_t>, uint32_t> picture(float firstStep, float x1, float x2, float y1, float y2) {
    RendererState r = planeOf(firstStep, x1, x2, y1, y2);
    Env env;
    scanPlane(r, env);
    return {env.colours, std::bit_cast<uint32_t>(r.exponentSum)};
}

TEST(LogSum, PicturesAreBitIdentical) {
    struct Case {
        float firstStep, x1, x2, y1, y2;
    } cases[] = {{1, 2, 4, 2, 4}, {255, 2, 4, 2, 4}, {200, 10, 10, 10, 10}, {128, -3, 4, 0, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstStep);
        auto fast = picture<FrameEnv>(c.firstStep, c.x1, c.x2, c.y1, c.y2);
        auto exact = picture<ExtendedFrameEnv>(c.firstStep, c.x1, c.x2, c.y1, c.y2);
        EXPECT_EQ(fast.second, exact.second);
        EXPECT_TRUE(fast.first == exact.first);
    }
}

}  // namespace

namespace {

// Covers the steps across zero, into the subnormals and from the largest single to infinity.
// EXPECT_EQ compares values, so the sign of a zero result is not checked.
TEST(LogSum, NeighbouringSingles) {
    for (float f : {1.0f, -1.0f, 0.0f, -0.0f, 1e-45f, -1e-45f, 3.4028235e38f, 1.17549435e-38f, -2.5f}) {
        SCOPED_TRACE(f);
        EXPECT_EQ(singleAbove(f), std::nextafter(f, INFINITY));
        EXPECT_EQ(singleBelow(f), std::nextafter(f, -INFINITY));
    }
}

}  // namespace
