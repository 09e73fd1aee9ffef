// Gestures to new views: the wheel about a point, a drag, a box; the
// edges as a person would type them, the first step as it was typed,
// and zooming in refused where the picture would repeat its columns.
#include <gtest/gtest.h>

#include <cmath>

#include "explore/gestures.h"
#include "explore/precision.h"
#include "explore/readout.h"
#include "explore/viewHistory.h"

using namespace kalmeron;

namespace {

// The five texts are the step, then the left edge negated, the right edge, the top edge negated
// and the bottom edge. So "2", "4" means from -2 to 4.
View viewOfTexts(std::array<std::string, 5> texts) {
    std::optional<View> view = viewOf(texts);
    EXPECT_TRUE(view);
    // A function that returns a value cannot use ASSERT, so a refused text is reported above and
    // an empty View is handed on.
    return view.value_or(View{});
}

using Texts = std::array<std::string, 5>;

// The view most tests start from: -2 to 4 both ways over 640 by 480 pixels, so a pixel is 6/640 =
// 0.009375 across and 6/480 = 0.0125 down.
const View first = viewOfTexts({"1", "2", "4", "2", "4"});

// The gesture is a plain function pointer, which works because the lambdas capture nothing. An
// empty `to` means that the gesture must be refused.
struct GestureCase {
    const char* what;
    std::optional<View> (*gesture)(const View&);
    Texts from;
    std::optional<Texts> to;
};

// Two rows traced. Zooming by 2 about (320, 240) holds the rate 1 still and halves the width of 6
// to 3, giving -0.5 to 2.5. Dragging by (64, -48) moves the picture 64 * 0.009375 = 0.6 across and
// 48 * 0.0125 = 0.6 up, so the edges shift the other way: -2.6 to 3.4 across and -1.4 to 4.6 down.
// On the mirrored plane, 4 to 2, a pixel's step is negative, so the same drag right raises both
// edges by 0.2.
const GestureCase gestureCases[] = {
    {"a notch in about the middle", [](const View& v) { return zoom(v, 320, 240, 2); }, {"1", "2", "4", "2", "4"},
     Texts{"1", "0.5", "2.5", "0.5", "2.5"}},
    {"a notch out about the top left", [](const View& v) { return zoom(v, 0, 0, 0.5); }, {"1", "2", "4", "2", "4"},
     Texts{"1", "2", "10", "2", "10"}},
    {"a smooth zoom about a pixel's fraction", [](const View& v) { return zoom(v, 100.5, 50.25, 1.1); },
     {"1", "2", "4", "2", "4"}, Texts{"1", "1.914", "3.54", "1.943", "3.51"}},
    {"the first step as typed", [](const View& v) { return zoom(v, 320, 240, 2); }, {"1.0", "2", "4", "2", "4"},
     Texts{"1.0", "0.5", "2.5", "0.5", "2.5"}},
    {"the zoom's old edges tidied", [](const View& v) { return zoom(v, 320, 240, 1); },
     {"1", "0.79999995", "0.20000003", "-0.5", "1.5"}, Texts{"1", "0.8", "0.2", "-0.5", "1.5"}},
    {"a drag right and up", [](const View& v) { return pan(v, 64, -48); }, {"1", "2", "4", "2", "4"},
     Texts{"1", "2.6", "3.4", "1.4", "4.6"}},
    {"a drag on a mirrored plane", [](const View& v) { return pan(v, 64, 0); }, {"1", "-4", "2", "2", "4"},
     Texts{"1", "-4.2", "2.2", "2", "4"}},
    {"a box over the middle", [](const View& v) { return zoomToBox(v, *boxOf(160, 120, 480, 360)); },
     {"1", "2", "4", "2", "4"}, Texts{"1", "0.5", "2.5", "0.5", "2.5"}},
    {"a box drawn up and left, kept at 4:3", [](const View& v) { return zoomToBox(v, *boxOf(480, 360, 160, 100)); },
     {"1", "2", "4", "2", "4"}, Texts{"1", "0.75", "2.5", "0.75", "2.5"}},
    {"far out past the singles", [](const View& v) { return zoom(v, 0, 0, 1e-38); }, {"1", "2", "4", "2", "4"},
     std::nullopt},
    {"a drag past the singles", [](const View& v) { return pan(v, -1e41, 0); }, {"1", "2", "4", "2", "4"},
     std::nullopt},
    {"no zoom factor", [](const View& v) { return zoom(v, 0, 0, 0); }, {"1", "2", "4", "2", "4"}, std::nullopt},
    {"in past the singles", [](const View& v) { return zoom(v, 320, 240, 1e9); }, {"1", "2", "4", "2", "4"},
     std::nullopt},
};

TEST(ExploreGestures, GiveTheEdgesAPersonWouldType) {
    for (const GestureCase& c : gestureCases) {
        SCOPED_TRACE(c.what);
        std::optional<View> to = c.gesture(viewOfTexts(c.from));
        ASSERT_EQ(to.has_value(), c.to.has_value());
        if (!to) continue;
        EXPECT_EQ(to->texts, *c.to);
        // The view holds what the prompts read from its texts.
        std::optional<View> typed = viewOf(to->texts);
        ASSERT_TRUE(typed);
        // Fails if a view kept the gesture's unrounded edges beside its shortened texts; typing
        // the texts would then give another picture.
        EXPECT_EQ(typed->values, to->values);
    }
}

// Each edge lies within a quarter of the new pixel of where the gesture put it.
TEST(ExploreGestures, PutTheEdgesWithinAQuarterPixel) {
    for (double factor : {2.0, 0.5, 1.37, 64.0}) {
        // zoomTargets gives the edges as computed and zoom the ones rounded to short texts; the
        // difference between them is what is measured here.
        std::optional<EdgeTargets> t = zoomTargets(first, 213.7, 401.2, factor);
        std::optional<View> v = zoom(first, 213.7, 401.2, factor);
        ASSERT_TRUE(t && v);
        // The steps are the new view's, so the tolerance shrinks with the zoom: at factor 2 a
        // pixel is 0.0046875 across and a quarter of it about 0.00117.
        double xq = std::fabs(t->xStep) / 4, yq = std::fabs(t->yStep) / 4;
        // values[1] and values[3] hold negated edges, hence the minus signs here and for yMin.
        EXPECT_LE(std::fabs(-v->values[1] - t->xMin), xq);
        EXPECT_LE(std::fabs(v->values[2] - (t->xMin + 640 * t->xStep)), xq);
        EXPECT_LE(std::fabs(-v->values[3] - t->yMin), yq);
        EXPECT_LE(std::fabs(v->values[4] - (t->yMin + 480 * t->yStep)), yq);
        // The point under the pointer stays under it, to within a pixel.
        std::optional<PixelRates> before = ratesUnder(first, 213.7, 401.2), after = ratesUnder(*v, 213.7, 401.2);
        ASSERT_TRUE(before && after);
        // The tolerance is a pixel of the view before the zoom, whatever the factor.
        EXPECT_NEAR(after->across, before->across, 6.0 / 640);
        EXPECT_NEAR(after->down, before->down, 6.0 / 480);
    }
}

TEST(ExploreGestures, BoxesAreFourByThreeFromWhereTheDragBegan) {
    // A press without movement has no extent and so makes no box.
    EXPECT_FALSE(boxOf(10, 10, 10, 10));
    // Forty pixels across and one down: the width decides, and the height grows to 40 * 3 / 4 =
    // 30.
    std::optional<PixelBox> box = boxOf(100, 100, 140, 101);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->left, 100);
    EXPECT_EQ(box->top, 100);
    EXPECT_EQ(box->width, 40);
    EXPECT_EQ(box->height, 30);
    // One pixel left and 30 up: now the height decides and the width becomes 40. The box grows
    // away from the start at x = 100, so its left edge is 60.
    box = boxOf(100, 100, 99, 70);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->left, 60);
    EXPECT_EQ(box->top, 70);
    EXPECT_EQ(box->width, 40);
}

// Zooming in goes as deep as the singles allow, and no deeper.
TEST(ExploreGestures, ZoomStopsWhereColumnsWouldRepeat) {
    EXPECT_TRUE(neighboursDistinct(first));
    std::optional<DeepestZoom> deepest = deepestZoom(first, 320, 240);
    ASSERT_TRUE(deepest);
    EXPECT_TRUE(neighboursDistinct(deepest->view));
    // About 1, a pixel of the deepest view is a few of the singles' steps (2^-23 there).
    EXPECT_GT(deepest->factor, 1e3);
    // At 1 and above singles lie 2^-23 apart, about 1.19e-7, so a pixel of 0.009375 shrinks to a
    // single step at a factor near 79000. The bounds leave room on both sides of that.
    EXPECT_LT(deepest->factor, 1e6);
    EXPECT_FALSE(zoom(first, 320, 240, deepest->factor * 1.1));
    EXPECT_FALSE(zoom(deepest->view, 320, 240, 1.1));
    EXPECT_TRUE(zoom(deepest->view, 320, 240, 0.5));  // and out again
    // A view whose columns repeat already goes no deeper.
    EXPECT_FALSE(neighboursDistinct(viewOfTexts({"1", "-1", "1.0000001", "2", "4"})));
    EXPECT_FALSE(deepestZoom(viewOfTexts({"1", "-1", "1.0000001", "2", "4"}), 320, 240));
}

TEST(ExploreReadout, SaysTheRangesAndTheRatesUnderAPixel) {
    EXPECT_EQ(rangesText(first), "across -2 to 4, down -2 to 4");
    EXPECT_EQ(rangesText(viewOfTexts({"1", "-2", "4", "-2.5", "4"})), "across 2 to 4, down 2.5 to 4");
    // A position inside a pixel counts as that pixel: 0.9 is still column 0.
    std::optional<PixelRates> corner = ratesUnder(first, 0.9, 0.2);
    ASSERT_TRUE(corner);
    EXPECT_EQ(corner->column, 0);
    EXPECT_EQ(corner->acrossText, "-2");
    EXPECT_EQ(corner->downText, "-2");
    // The program's own rates: 320 steps of 0.009375 rounded to a single.
    std::optional<PixelRates> middle = ratesUnder(first, 320.5, 240);
    ASSERT_TRUE(middle);
    EXPECT_EQ(middle->column, 320);
    // Exact arithmetic would give -2 + 320 * 0.009375 = 1. The readout has to show what the
    // rounded step gives, not the ideal rate.
    EXPECT_EQ(middle->acrossText, "1.0000001");
    EXPECT_EQ(middle->downText, "1");
    // Columns run from 0 to 639, so 640 is outside. -0.1 must be refused too, though cutting off
    // its fraction would make it column 0.
    EXPECT_FALSE(ratesUnder(first, 640, 0));
    EXPECT_FALSE(ratesUnder(first, -0.1, 0));
}

TEST(ExploreHistory, GoesBackForwardAndStartsOver) {
    // b and c zoom in one after the other, while d branches off b, so that visiting d after going
    // back replaces c.
    View a = first, b = *zoom(a, 320, 240, 2), c = *zoom(b, 320, 240, 2), d = *pan(b, 10, 10);
    ViewHistory history;
    EXPECT_FALSE(goBack(history));
    EXPECT_FALSE(startOver(history));
    visit(history, a);
    visit(history, b);
    visit(history, c);
    EXPECT_EQ(goBack(history)->texts, b.texts);
    EXPECT_EQ(goBack(history)->texts, a.texts);
    // At the oldest view going back gives nothing and does not move: the next step forward reaches
    // b.
    EXPECT_FALSE(goBack(history));
    EXPECT_EQ(goForward(history)->texts, b.texts);
    visit(history, d);  // drops c
    EXPECT_FALSE(goForward(history));
    EXPECT_EQ(startOver(history)->texts, a.texts);
    // Starting over adds to the history and does not clear it, so one step back from the first
    // view returns to d.
    EXPECT_EQ(goBack(history)->texts, d.texts);
    EXPECT_EQ(currentView(history)->texts, d.texts);
}

}  // namespace
