// The lanes against the scalar point, on every lane target built and
// present: a point the lanes call done must be one that starts its sum
// afresh, never escapes in its warm-up, never fails, and ends with the
// scalar point's sum and last colour, bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <limits>
#include <vector>

#include "console/runTimeError.h"
#include "renderer/pointLaneTargets.h"
#include "renderer/pointLanes.h"
#include "renderer/scan.h"

namespace {

struct ScalarPoint {
    bool escaped = false, failed = false;
    int16_t colour = -1;
    float sum = 0;
};

ScalarPoint scalarPoint(const RendererState& plane, int16_t row, int16_t column) {
    struct Env {
        ScalarPoint& out;
        bool sumStarted = false;
        void poll() {}
        void sumStarts() { sumStarted = true; }
        void plot(int16_t, int16_t, int16_t colour) {
            out.escaped = out.escaped || !sumStarted;
            out.colour = colour;
        }
    };
    ScalarPoint out;
    Env env{out};
    RendererState w = plane;
    w.row = row;
    w.column = column;
    try {
        setRowRate(w, env);
        setColumnRate(w, env);
        iteratePoint(w, env, column, row);
    } catch (const RunTimeError&) {
        out.failed = true;
    }
    out.sum = w.exponentSum;
    return out;
}

// The lanes' logarithm gives singleLog::ln's bits: every table entry and
// both ends of the exponent range, a single in every 997 of the positive ones.
TEST(PointLanes, LogarithmIsTheScalarOne) {
    std::vector<float> values;
    for (uint32_t bits = 1; bits < 0x7F800000; bits += 997) values.push_back(std::bit_cast<float>(bits));
    for (float edge : {std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::min(),
                       std::numeric_limits<float>::max(), 1.0f, termFloor})
        values.push_back(edge);
    std::vector<double> logs(values.size());
    for (int64_t target : laneTargets()) {
        SCOPED_TRACE(laneTargetName(target));
        useLaneTarget(target);
        lnInLanes(values.data(), logs.data(), static_cast<int>(values.size()));
        size_t differing = 0, first = values.size();
        for (size_t i = 0; i < values.size(); ++i)
            if (std::bit_cast<uint64_t>(logs[i]) != std::bit_cast<uint64_t>(singleLog::ln(values[i]))) {
                ++differing;
                first = std::min(first, i);
            }
        EXPECT_EQ(differing, 0u) << "first at " << (first < values.size() ? values[first] : 0.0f);
    }
    useLaneTarget(0);
}

TEST(PointLanes, DonePointsAreTheScalarPoints) {
    struct Case {
        const char* name;
        float firstStep, x1, x2, y1, y2;
        double leastDone;  // the share of points the lanes must take
    } cases[] = {
        {"the full picture 1, 2, 4, 2, 4", 1, 2, 4, 2, 4, 0.7},
        {"orbits that fade to zero", 1, 0.75f, 0.75f, 0.75f, 0.75f, 0.8},
        {"all zero", 0, 0, 0, 0, 0, 1.0},
        {"few steps", 255, 2, 4, 2, 4, 0.9},
        {"escape-heavy", 1, -3, 12, -3, 12, 0.0},
        {"tiny rates", 200, -1e-38f, 1e-38f, -1e-38f, 1e-38f, 0.0},
        {"huge rates", 1, 3.4028235e38f, 3.4028235e38f, 1, 1, 0.0},
    };
    std::vector<int64_t> targets = laneTargets();
    ASSERT_FALSE(targets.empty());
    for (int64_t target : targets) {
        SCOPED_TRACE(laneTargetName(target));
        useLaneTarget(target);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            RendererState plane = planeOf(c.firstStep, c.x1, c.x2, c.y1, c.y2);
            auto firstStep = static_cast<int16_t>(std::lrint(plane.firstStep));
            ASSERT_TRUE(lanesFit(firstStep, plane.stepLimit));
            long done = 0, points = 0, wrong = 0;
            for (int16_t row = 3; row <= 480; row += 53) {
                RendererState w = plane;
                w.row = row;
                struct {
                    void poll() {}
                } quiet;
                setRowRate(w, quiet);
                // An odd count leaves a partial vector at the end.
                constexpr int count = 101;
                float rates[count], sums[count];
                bool isDone[count];
                int16_t colours[count];
                for (int i = 0; i < count; ++i) {
                    w.column = static_cast<int16_t>(i * 6);
                    setColumnRate(w, quiet);
                    rates[i] = w.rate.at(1);
                }
                computeInLanes({w.rate.at(0), plane.orbitStart, plane.escapeLimit, firstStep, plane.stepLimit, count,
                                rates, isDone, sums, colours});
                for (int i = 0; i < count; ++i) {
                    ++points;
                    if (!isDone[i]) continue;
                    ++done;
                    ScalarPoint expected = scalarPoint(plane, row, static_cast<int16_t>(i * 6));
                    bool same = !expected.escaped && !expected.failed && expected.colour == colours[i] &&
                                std::bit_cast<uint32_t>(expected.sum) == std::bit_cast<uint32_t>(sums[i]);
                    wrong += !same;
                }
            }
            EXPECT_EQ(wrong, 0);
            EXPECT_GE(double(done), c.leastDone * double(points));
        }
    }
    useLaneTarget(0);
}

}  // namespace
