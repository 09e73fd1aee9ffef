// Whole pictures: the sequential scan on the binary64 model against the
// independent x87 reference, every point (the hidden row and column too),
// the carried state and the failure with its position.
#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "renderer/fastScan/parallelScan.h"
#include "renderer/fastScan/routeChoice.h"
#include "renderer/scan/scan.h"
#include "everyLaneTarget.h"
#include "tests/reference/x87Reference.h"

using namespace kalmeron;

namespace {

struct Picture {
    const char* name;
    Entries entries;
};

x87::Scan referenceOf(const Picture& p, int scale = 1) {
    const Entries& e = p.entries;
    return x87::scan(e.firstStep, e.x1, e.x2, e.y1, e.y2, scale);
}

struct LastColours {
    int columns = x87::scanColumns;
    std::vector<int16_t> colours = std::vector<int16_t>(x87::scanColumns * x87::scanRows, -1);
    LastColours() = default;
    explicit LastColours(int scale)
        : columns(640 * scale + 1), colours(size_t(640 * scale + 1) * (480 * scale + 1), -1) {}
    void poll() {}
    void plot(int16_t column, int16_t row, int16_t colour) { colours[size_t(row) * columns + column] = colour; }
};

class ModelPicture : public testing::TestWithParam<Picture> {};

struct Outcome {
    DerivedPlane plane;
    Carried carried{};
    uint16_t error = 0;
    LastColours env;
};

void expectTheReference(const Outcome& out, const x87::Scan& reference) {
    ASSERT_EQ(out.env.colours.size(), reference.colours.size());
    EXPECT_EQ(out.error, reference.error);
    EXPECT_EQ(out.carried.row, reference.row);
    EXPECT_EQ(out.carried.column, reference.column);
    EXPECT_EQ(std::bit_cast<uint32_t>(out.plane.xStep), std::bit_cast<uint32_t>(reference.xStep));
    EXPECT_EQ(std::bit_cast<uint32_t>(out.plane.yStep), std::bit_cast<uint32_t>(reference.yStep));
    EXPECT_EQ(std::bit_cast<uint32_t>(out.carried.exponentSum), std::bit_cast<uint32_t>(reference.exponentSum));
    EXPECT_EQ(out.carried.sumLimit, reference.sumLimit);
    size_t differing = 0, first = out.env.colours.size();
    for (size_t i = 0; i < out.env.colours.size(); ++i)
        if (out.env.colours[i] != reference.colours[i]) {
            ++differing;
            first = std::min(first, i);
        }
    EXPECT_EQ(differing, 0u) << "first at row " << first / reference.columns << ", column " << first % reference.columns;
}

template <class Scan>
Outcome scanned(const Picture& p, Scan scan, int scale = 1) {
    Outcome out{.env = LastColours(scale)};
    out.plane = planeOf(p.entries, scale);
    try {
        scan(out.plane, out.carried, out.env);
    } catch (const RunTimeError& e) {
        out.error = e.code;
    }
    return out;
}

// The scan on a route named outright, on four threads where it takes them.
auto onRoute(Route route) {
    return [route](const DerivedPlane& plane, Carried& c, LastColours& env) { scan(plane, c, env, {route, 4, {}}); };
}
const auto onTheWorkers = onRoute(Route::workers);

TEST_P(ModelPicture, EqualsTheX87Reference) {
    const Picture& p = GetParam();
    x87::Scan reference = referenceOf(p);
    expectTheReference(scanned(p, onRoute(Route::reference)), reference);
}

bool lanesTake(const Picture& p) { return lanesTakePlane(planeOf(p.entries)); }

// On the workers, where the lanes do not take the plane (where they do:
// ModelPictureInLanes below).
TEST_P(ModelPicture, OnTheWorkersEqualsTheX87Reference) {
    const Picture& p = GetParam();
    if (!workersCanShare(planeOf(p.entries), 4)) return;  // the sequential scan's alone
    if (lanesTake(p)) return;
    expectTheReference(scanned(p, onTheWorkers), referenceOf(p));
}

// Once for each instruction set the lanes are built for and this CPU has,
// on the pictures whose points they take.
class ModelPictureInLanes : public hwy::TestWithParamTargetAndT<Picture> {};

// On the workers, whose points go through the SIMD lanes.
TEST_P(ModelPictureInLanes, OnTheWorkersEqualsTheX87Reference) {
    const Picture& p = GetParam();
    expectTheReference(scanned(p, onTheWorkers), referenceOf(p));
}

// Through the lanes on the calling thread alone.
TEST_P(ModelPictureInLanes, InTheLanesAloneEqualsTheX87Reference) {
    const Picture& p = GetParam();
    expectTheReference(scanned(p, onRoute(Route::lanes)), referenceOf(p));
}

// The parallel tests' planes, and planes that only escape, never escape,
// overflow and fail at their first point.
const Picture pictures[] = {
    Picture{"usualFewSteps", {250, 2, 4, 2, 4}}, Picture{"step255CarriedSums", {255, 2, 4, 2, 4}},
    Picture{"mostlyWarmupEscapes", {240, 10, 10, 10, 10}},
    Picture{"zeroWidthSumsAcrossRows", {254, -1E17f, 1E17f, 0, 959.9998779296875f}},
    Picture{"overflowMidScan", {256, 0, 0, 0, 2E14f}},
    Picture{"subscriptAfterEscape", {-2, -1E17f, 1E17f, -1E17f, 1E17f}},
    Picture{"noStepAtAll", {257.5f, 2, 4, 2, 4}},
    Picture{"onlyWarmupEscapes", {1, -4.5f, 40, -4.5f, 40}},
    Picture{"lateFirstFreshSum", {250, -100, -100, -100, -100}},
    Picture{"full12424", {1, 2, 4, 2, 4}}, Picture{"noEscapes", {0, -3.5f, 4, -3.5f, 4}},
    Picture{"allZero", {0, 0, 0, 0, 0}}, Picture{"escapeHeavy", {1, -3, 12, -3, 12}},
    Picture{"extremeRates", {1, 3.4028235e38f, 3.4028235e38f, 1, 1}},
    Picture{"firstStepOverflows", {32767.5f, 2, 4, 2, 4}},
    Picture{"tinyRates", {200, -1e-38f, 1e-38f, -1e-38f, 1e-38f}},
};

void PrintTo(const Picture& p, std::ostream* os) { *os << p.name; }

INSTANTIATE_TEST_SUITE_P(Pictures, ModelPicture, testing::ValuesIn(pictures),
                         [](const testing::TestParamInfo<Picture>& info) { return std::string(info.param.name); });

std::vector<Picture> picturesInLanes() {
    std::vector<Picture> taken;
    for (const Picture& p : pictures)
        if (lanesTake(p)) taken.push_back(p);
    return taken;
}

HWY_TARGET_INSTANTIATE_TEST_SUITE_P_T(ModelPictureInLanes, testing::ValuesIn(picturesInLanes()));

// Posters: a screen two and three times wider and higher, through every
// way of the fast scan, against the reference at the same scale. Pictures
// cheap enough for the reference on the larger grids: carried sums, a
// failure whose place moves with the scale, warm-up escapes alone.
struct ScaledPicture {
    Picture picture;
    int scale;
};

void PrintTo(const ScaledPicture& p, std::ostream* os) { *os << p.picture.name << " at scale " << p.scale; }

class ScaledModelPicture : public testing::TestWithParam<ScaledPicture> {};

TEST_P(ScaledModelPicture, EveryWayOfTheFastScanEqualsTheX87Reference) {
    const auto& [p, scale] = GetParam();
    const x87::Scan reference = referenceOf(p, scale);
    ASSERT_EQ(reference.columns, 640 * scale + 1);
    {
        SCOPED_TRACE("as chooseRoute chooses, on four threads");
        auto chosen = [](const DerivedPlane& plane, Carried& c, LastColours& env) {
            scan(plane, c, env, chooseRoute(plane, 4));
        };
        expectTheReference(scanned(p, chosen, scale), reference);
    }
    if (workersCanShare(planeOf(p.entries, scale), 4)) {
        SCOPED_TRACE("on the workers");
        expectTheReference(scanned(p, onTheWorkers, scale), reference);
    }
    if (lanesTakePlane(planeOf(p.entries, scale))) {
        SCOPED_TRACE("in the lanes alone");
        expectTheReference(scanned(p, onRoute(Route::lanes), scale), reference);
    }
}

const ScaledPicture scaledPictures[] = {
    {{"usualFewStepsTwice", {250, 2, 4, 2, 4}}, 2},
    {{"step255CarriedSumsThrice", {255, 2, 4, 2, 4}}, 3},
    {{"overflowMidScanTwice", {256, 0, 0, 0, 2E14f}}, 2},
    {{"onlyWarmupEscapesThrice", {1, -4.5f, 40, -4.5f, 40}}, 3},
};

INSTANTIATE_TEST_SUITE_P(Posters, ScaledModelPicture, testing::ValuesIn(scaledPictures),
                         [](const testing::TestParamInfo<ScaledPicture>& info) {
                             return std::string(info.param.picture.name);
                         });

}  // namespace
