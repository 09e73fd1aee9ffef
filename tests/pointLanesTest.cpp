// The lanes against the scalar point, on every lane target built and
// present: a point the lanes take must be one that never fails, and must
// end as the scalar point does, bit for bit: a fresh sum with its sum and
// last colour, or a warm-up escape with its escape step and, where its sum
// steps are kept, every kept step's logarithm, term, sum and place, its
// count of steps and its last colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <limits>
#include <vector>

#include "console/runTimeError.h"
#include "renderer/fastScan/private/pointLaneTargets.h"
#include "renderer/fastScan/private/pointLanes.h"
#include "renderer/scan/scan.h"

using namespace kalmeron;

namespace {

// How the scalar code ends one point. escaped is set only if a plot came before any sumStarts;
// steps and kept then grow with the later plots, and stay empty for a fresh sum.
struct ScalarPoint {
    bool escaped = false, sumStarted = false, failed = false;
    int16_t escapeStep = -1;
    int16_t colour = -1;  // the last plotted
    float sum = 0;
    int steps = 0;  // after a warm-up escape, those that escaped again included
    std::vector<SumStep> kept;
};

// Works on a copy of the plane, from a sum of 0, and reads the point's history off the callbacks.
// A logarithm taken by lnOf waits in the Env until the next plot, when w.exponentSum is read as
// the sum after it; the two are then stored together.
ScalarPoint scalarPoint(const RendererState& plane, int16_t row, int16_t column, bool keepSumSteps) {
    struct Env {
        ScalarPoint& out;
        RendererState& w;
        TermLog log{};
        bool logged = false;
        void poll() {}
        void sumStarts() { out.sumStarted = true; }
        TermLog lnOf(float term) {
            log = termLog(term);
            logged = true;
            return log;
        }
        void plot(int16_t, int16_t, int16_t colour) {
            // Returning here leaves the escaping plot out of steps and colour, so an escape with
            // nothing after it ends with steps 0 and colour -1.
            if (!out.escaped && !out.sumStarted) {
                out.escaped = true;
                out.escapeStep = w.step;
                return;
            }
            if (out.escaped) {
                // The offset is the count before this step. If the first and third plots follow a
                // logarithm and the second does not, kept holds offsets 0 and 2 while steps
                // reaches 3.
                if (logged) out.kept.push_back({log, w.exponentSum, static_cast<uint16_t>(out.steps)});
                ++out.steps;
            }
            logged = false;
            out.colour = colour;
        }
    };
    ScalarPoint out;
    RendererState w = plane;
    Env env{out, w};
    w.row = row;
    w.column = column;
    w.exponentSum = 0;
    // This is how keepSumSteps reaches the scalar code: sumLimit is either the plane's own step
    // limit or the lowest int16_t, which no step number can lie below.
    w.sumLimit = keepSumSteps ? plane.stepLimit : INT16_MIN;
    try {
        setRowRate(w, env);
        setColumnRate(w, env);
        // Column before row here, unlike scalarPoint's own order; both are int16_t, so a swap
        // would still compile.
        iteratePoint(w, env, column, row);
    } catch (const RunTimeError&) {
        out.failed = true;
    }
    out.sum = w.exponentSum;
    return out;
}

// Compares representations: == would take 0 and -0 for equal and a NaN for different from itself.
bool sameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }
bool sameBits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

// The lanes' logarithm gives singleLog::ln's bits: every table entry and
// both ends of the exponent range, a single in every 997 of the positive ones.
TEST(PointLanes, LogarithmIsTheScalarOne) {
    std::vector<float> values;
    // Rising patterns from 1 to just under 0x7F800000, which is infinity, are the positive finite
    // singles in order, subnormals first. The stride gives about 2.1 million values; being odd, it
    // varies the lowest bits too.
    for (uint32_t bits = 1; bits < 0x7F800000; bits += 997) values.push_back(std::bit_cast<float>(bits));
    for (float edge : {std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::min(),
                       std::numeric_limits<float>::max(), 1.0f, termFloor})
        values.push_back(edge);
    std::vector<double> logs(values.size());
    for (int64_t target : laneTargets()) {
        SCOPED_TRACE(laneTargetName(target));
        useLaneTarget(target);
        lnInLanes(values.data(), logs.data(), static_cast<int>(values.size()));
        // first starts at the size, meaning none, and the message below checks for that before
        // indexing.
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

TEST(PointLanes, TakenPointsAreTheScalarPoints) {
    struct Case {
        const char* name;
        float firstStep, x1, x2, y1, y2;
        // A share of 0 lets the lanes leave every point of the extreme rates; those they do take
        // are still compared.
        double leastTaken;  // the share of points the lanes must take
    } cases[] = {
        {"the full picture 1, 2, 4, 2, 4", 1, 2, 4, 2, 4, 0.9},
        {"orbits that fade to zero", 1, 0.75f, 0.75f, 0.75f, 0.75f, 0.8},
        {"all zero", 0, 0, 0, 0, 0, 1.0},
        {"few steps", 255, 2, 4, 2, 4, 0.9},
        {"escape-heavy", 1, -3, 12, -3, 12, 0.9},
        {"escapes from the first step on", 0, -4.5f, 40, -4.5f, 40, 0.9},
        {"tiny rates", 200, -1e-38f, 1e-38f, -1e-38f, 1e-38f, 0.0},
        {"huge rates", 1, 3.4028235e38f, 3.4028235e38f, 1, 1, 0.0},
    };
    // Slots for kept steps per point: those of point i begin at i * room, so point 2 starts at
    // 512.
    constexpr int room = 256;
    std::vector<int64_t> targets = laneTargets();
    ASSERT_FALSE(targets.empty());
    for (int64_t target : targets) {
        SCOPED_TRACE(laneTargetName(target));
        useLaneTarget(target);
        for (const Case& c : cases) {
            for (bool keepSumSteps : {true, false}) {
                SCOPED_TRACE(std::string(c.name) + (keepSumSteps ? ", sum steps kept" : ", sum steps not kept"));
                RendererState plane = planeOf(c.firstStep, c.x1, c.x2, c.y1, c.y2);
                auto firstStep = static_cast<int16_t>(std::lrint(plane.firstStep));
                ASSERT_TRUE(lanesFit(firstStep, plane.stepLimit));
                long taken = 0, points = 0, wrong = 0, escapes = 0;
                // Ten rows, 3 to 480 inclusive, with columns 0 to 600 in sixes: 1010 points, of
                // which a share of 0.9 demands 909.
                for (int16_t row = 3; row <= 480; row += 53) {
                    RendererState w = plane;
                    w.row = row;
                    struct {
                        void poll() {}
                    } quiet;
                    setRowRate(w, quiet);
                    // An odd count leaves a partial vector at the end, and goes past one pass's points.
                    constexpr int count = 101;
                    float rates[count], sums[count];
                    LaneOutcome outcomes[count];
                    int16_t colours[count], escapeSteps[count];
                    uint16_t steps[count], terms[count];
                    std::vector<SumStep> sumSteps(count * room);
                    for (int i = 0; i < count; ++i) {
                        w.column = static_cast<int16_t>(i * 6);
                        setColumnRate(w, quiet);
                        rates[i] = w.rate.values[1];
                    }
                    // One call covers a whole row: its points share the first rate, and each has
                    // its second in rates.
                    computeInLanes({w.rate.values[0], plane.orbitStart, plane.escapeLimit, firstStep, plane.stepLimit,
                                    count, rates, keepSumSteps, room, sumSteps.data(), outcomes, sums, colours,
                                    escapeSteps, steps, terms});
                    for (int i = 0; i < count; ++i) {
                        ++points;
                        // Leaving a point is allowed and counts only against leastTaken; taking
                        // one that fails or ends differently is wrong.
                        if (outcomes[i] == LaneOutcome::left) continue;
                        ++taken;
                        ScalarPoint expected = scalarPoint(plane, row, static_cast<int16_t>(i * 6), keepSumSteps);
                        bool same = !expected.failed && sameBits(expected.sum, sums[i]);
                        if (outcomes[i] == LaneOutcome::summed) {
                            same = same && expected.sumStarted && !expected.escaped && expected.colour == colours[i];
                        } else {
                            ++escapes;
                            // With no step after the escape the lanes report colour 0 where the
                            // scalar record still holds -1, hence the separate case.
                            same = same && expected.escaped && expected.escapeStep == escapeSteps[i] &&
                                   expected.steps == steps[i] && expected.kept.size() == terms[i] &&
                                   (expected.steps == 0 ? colours[i] == 0 : expected.colour == colours[i]);
                            // same already implies that the sizes agree, so k stays within the
                            // terms the lanes reported.
                            for (size_t k = 0; same && k < expected.kept.size(); ++k) {
                                const SumStep& want = expected.kept[k];
                                const SumStep& got = sumSteps[i * room + k];
                                same = sameBits(want.log.ln, got.log.ln) && sameBits(want.log.term, got.log.term) &&
                                       sameBits(want.sumAfter, got.sumAfter) && want.offset == got.offset;
                            }
                        }
                        wrong += !same;
                    }
                }
                EXPECT_EQ(wrong, 0);
                EXPECT_GE(double(taken), c.leastTaken * double(points)) << escapes << " escapes";
            }
        }
    }
    useLaneTarget(0);
}

}  // namespace
