#include <gtest/gtest.h>

#include <bit>
#include <optional>
#include <vector>

#include "console/runTimeError.h"
#include "renderer/parallelScan.h"
#include "renderer/scan.h"

namespace {

// Keeps the last colour of every point of the scan, the hidden ones included.
struct RecordingEnv {
    std::vector<int16_t> colours = std::vector<int16_t>(641 * 481, -1);
    void poll() {}
    void plot(int16_t column, int16_t row, int16_t colour) { colours[row * 641 + column] = colour; }
};

struct Outcome {
    std::vector<int16_t> colours;
    uint32_t exponentSum;
    int16_t sumLimit, row, column;
    std::optional<std::pair<uint16_t, uint16_t>> failure;
};

Outcome scanWith(unsigned threads, float firstStep, float x1, float x2, float y1, float y2) {
    RendererState r = planeOf(firstStep, x1, x2, y1, y2);
    RecordingEnv env;
    Outcome out;
    try {
        scanOnCores(r, env, threads);
    } catch (const RunTimeError& e) {
        out.failure = {e.code, e.offset};
    }
    out.colours = std::move(env.colours);
    out.exponentSum = std::bit_cast<uint32_t>(r.exponentSum);
    out.sumLimit = r.sumLimit;
    out.row = r.row;
    out.column = r.column;
    return out;
}

TEST(ParallelScan, SamePointsAsTheSequentialScan) {
    struct Case {
        const char* name;
        float firstStep, x1, x2, y1, y2;
        std::optional<uint16_t> error;
    } cases[] = {
        {"the usual plane, few steps", 250, 2, 4, 2, 4, {}},
        {"first step 255: escapes carry sums", 255, 2, 4, 2, 4, {}},
        {"mostly warm-up escapes", 240, 10, 10, 10, 10, {}},
        {"zero width, sums carried across rows", 254, -1E17f, 1E17f, 0, 959.9998779296875f, {}},
        {"overflow in a sum step mid-scan", 256, 0, 0, 0, 2E14f, errorNumber::overflow},
        {"subscript out of range after an escape", -2, -1E17f, 1E17f, -1E17f, 1E17f, errorNumber::subscriptOutOfRange},
        {"no step at all", 257.5f, 2, 4, 2, 4, {}},
        {"only warm-up escapes: sumLimit stays 0", 1, -4.5f, 40, -4.5f, 40, {}},
        {"the first fresh sum comes late", 250, -100, -100, -100, -100, {}},
        {"the full picture 1, 2, 4, 2, 4", 1, 2, 4, 2, 4, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome sequential = scanWith(1, c.firstStep, c.x1, c.x2, c.y1, c.y2);
        ASSERT_EQ(sequential.failure.has_value(), c.error.has_value());
        if (c.error) {
            EXPECT_EQ(sequential.failure->first, *c.error);
        }
        for (unsigned threads : {2u, 7u}) {
            SCOPED_TRACE(threads);
            Outcome parallel = scanWith(threads, c.firstStep, c.x1, c.x2, c.y1, c.y2);
            EXPECT_EQ(parallel.failure, sequential.failure);
            EXPECT_EQ(parallel.exponentSum, sequential.exponentSum);
            EXPECT_EQ(parallel.sumLimit, sequential.sumLimit);
            EXPECT_EQ(parallel.row, sequential.row);
            EXPECT_EQ(parallel.column, sequential.column);
            size_t differing = 0;
            for (size_t i = 0; i < parallel.colours.size(); ++i) differing += parallel.colours[i] != sequential.colours[i];
            EXPECT_EQ(differing, 0u);
        }
    }
}

// Stops the scan from its poll, as a break does.
struct StoppingEnv : RecordingEnv {
    int polls = 0, stopAt;
    explicit StoppingEnv(int at) : stopAt(at) {}
    void poll() {
        if (++polls == stopAt) throw BreakRequest{};
    }
};

TEST(ParallelScan, AStopLeavesAPrefixOfTheScan) {
    RendererState r = planeOf(250, 3, 3, 3, 3);
    StoppingEnv env(1000);
    EXPECT_THROW(scanOnCores(r, env, 4), BreakRequest);
    for (size_t i = 0; i < env.colours.size(); ++i) ASSERT_EQ(env.colours[i] >= 0, i < 999) << i;
}

}  // namespace
