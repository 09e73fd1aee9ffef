// The run controller: which entries the next run is typed for a gesture,
// Back and Forward, starting from a view typed on the command line or by
// hand; and the title's readout.
#include <gtest/gtest.h>

#include "explore/runController.h"

#include <cmath>

#include "explore/precision.h"

using namespace kalmeron;

namespace {

using Texts = std::vector<std::string>;

std::vector<float> valuesOf(const Texts& texts) {
    std::vector<float> values;
    for (const std::string& text : texts) values.push_back(std::stof(text));
    return values;
}

TEST(RunController, TypesTheNextViewAndWalksTheHistory) {
    RunController controller;
    startWith(controller, {"1", "2", "4", "2", "4"});
    std::vector<float> first = valuesOf({"1", "2", "4", "2", "4"});
    EXPECT_EQ(nextRunFor(controller, {ViewGesture::zoom, 320, 240, 2}, first), (Texts{"1", "0.5", "2.5", "0.5", "2.5"}));
    // A gesture while that run is still being typed starts from its view.
    EXPECT_EQ(nextRunFor(controller, {ViewGesture::pan, 0, 0, 1, 64, 0}, {1, 0.5}),
              (Texts{"1", "0.8", "2.2", "0.5", "2.5"}));
    std::vector<float> panned = valuesOf({"1", "0.8", "2.2", "0.5", "2.5"});
    EXPECT_EQ(nextRunFor(controller, {ViewGesture::back}, panned), (Texts{"1", "0.5", "2.5", "0.5", "2.5"}));
    EXPECT_EQ(nextRunFor(controller, {ViewGesture::back}, valuesOf({"1", "0.5", "2.5", "0.5", "2.5"})),
              (Texts{"1", "2", "4", "2", "4"}));
    EXPECT_FALSE(nextRunFor(controller, {ViewGesture::back}, first));
    EXPECT_EQ(nextRunFor(controller, {ViewGesture::forward}, first), (Texts{"1", "0.5", "2.5", "0.5", "2.5"}));
    EXPECT_EQ(readoutFor(controller, first, 0, 0), "across -2, down -2");
    EXPECT_EQ(readoutFor(controller, first, 640, 0), "");
}

TEST(RunController, AViewTypedByHandJoinsTheHistory) {
    RunController controller;
    EXPECT_FALSE(nextRunFor(controller, {ViewGesture::zoom, 320, 240, 2}, {1, 2, 4}));
    std::vector<float> typed = valuesOf({"1.0", "2", "4", "2", "4"});
    EXPECT_EQ(nextRunFor(controller, {ViewGesture::zoom, 0, 0, 0.5}, typed), (Texts{"1", "2", "10", "2", "10"}));
    EXPECT_EQ(nextRunFor(controller, {ViewGesture::back}, valuesOf({"1", "2", "10", "2", "10"})),
              (Texts{"1", "2", "4", "2", "4"}));
    // Past the singles: nothing to type, the history as it was.
    EXPECT_FALSE(nextRunFor(controller, {ViewGesture::zoom, 0, 0, 1e-38}, typed));
    EXPECT_EQ(nextRunFor(controller, {ViewGesture::forward}, typed), (Texts{"1", "2", "10", "2", "10"}));
    // In past their depth: as deep as they go, a view of its own.
    std::optional<Texts> deepest =
        nextRunFor(controller, {ViewGesture::zoom, 320, 240, 1e9}, valuesOf({"1", "2", "10", "2", "10"}));
    ASSERT_TRUE(deepest);
    std::optional<View> deep = viewOf({(*deepest)[0], (*deepest)[1], (*deepest)[2], (*deepest)[3], (*deepest)[4]});
    ASSERT_TRUE(deep);
    EXPECT_TRUE(neighboursDistinct(*deep));
    EXPECT_LT(std::fabs(deep->values[2] + deep->values[1]), 1e-3) << "about the middle, 4";
    EXPECT_EQ(nextRunFor(controller, {ViewGesture::back}, valuesOf(*deepest)), (Texts{"1", "2", "10", "2", "10"}));
}

}  // namespace
