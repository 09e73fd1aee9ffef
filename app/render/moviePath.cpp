/*
 * Works out the view of each frame of a zoom and refuses a movie that single precision cannot
 * draw. A plan first checks that the two end views can be joined, which the logarithms in the path
 * need. It then takes the frames in order: edges in double precision at the frame's time, then the
 * short decimals near them, then the test that neighbouring rates differ. At the first frame that
 * fails this test, it bisects back towards the frame before for the deepest view that still
 * passes.
 */
#include "app/render/moviePath.h"

#include <cmath>
#include <cstdio>

#include "explore/precision.h"
#include "explore/shortestDecimal.h"
#include "explore/view.h"
#include "renderer/entry/entryText.h"
#include "renderer/model/exactModel.h"
#include "renderer/scan/screenSize.h"

namespace kalmeron {

namespace {

// The size is negative where the view is mirrored, so users of it take fabs where they need a
// length.
struct Axis {
    double low, size;  // the left (top) edge's value and the width (height) to the other edge
};

// X1 is typed with its sign turned: X1 = 2 and X2 = 1 give a low edge of -2 and a size of 3. The
// sum is taken in double, so it is not rounded to a single.
Axis xAxis(const Entries& p) { return {-double(p.x1), double(p.x2) + double(p.x1)}; }
Axis yAxis(const Entries& p) { return {-double(p.y1), double(p.y2) + double(p.y1)}; }

// The axis at t: the size geometric in t, the low edge moving so that the
// fixed point keeps its place; (1 - s^t) / (1 - s) is written with expm1,
// which stays exact as the factor s nears 1 (a pan) and is t there.
Axis axisAt(Axis a, Axis b, double t) {
    // Needs sizes that are not zero and have the same sign, which pathProblem makes sure of for
    // planMovie.
    double logFactor = std::log(b.size / a.size);
    // Equal sizes would give 0/0 here, so a pure pan moves evenly with t.
    double moved = logFactor == 0 ? t : std::expm1(t * logFactor) / std::expm1(logFactor);
    return {a.low + (b.low - a.low) * moved, a.size * std::exp(t * logFactor)};
}

// Solves for the point at the same fraction of both views. From low -2, size 4 to low 0, size 1
// the factor is 0.25 and the point 0.5 / 0.75 = 0.667, two thirds of the way across in both.
std::optional<double> fixedOf(Axis a, Axis b) {
    double factor = b.size / a.size;
    if (factor == 1) return std::nullopt;
    return (b.low - factor * a.low) / (1 - factor);
}

double wholeStep(float firstStep) { return std::nearbyint(double(firstStep)); }

// The end views keep their own values and are not replaced by shorter decimals.
FrameView givenView(const Entries& p) {
    return {{entryText(p.firstStep), entryText(p.x1), entryText(p.x2), entryText(p.y1), entryText(p.y2)}, p};
}

std::optional<FrameView> viewAt(const Entries& first, const Entries& last, double t, int scale) {
    FrameEdges edges = edgesAt(first, last, t);
    // A quarter of a pixel: a width of 6.4 over 640 columns gives 0.0025. A larger scale makes the
    // pixels finer and the decimals longer.
    double xQuarter = std::fabs(edges.width) / (screenSize::width * scale) / 4;
    double yQuarter = std::fabs(edges.height) / (screenSize::height * scale) / 4;
    // The sign turns back here, since the low edge is -X1.
    std::optional<TypedNumber> x1 = shortestDecimal(-edges.left, xQuarter);
    std::optional<TypedNumber> x2 = shortestDecimal(edges.left + edges.width, xQuarter);
    std::optional<TypedNumber> y1 = shortestDecimal(-edges.top, yQuarter);
    std::optional<TypedNumber> y2 = shortestDecimal(edges.top + edges.height, yQuarter);
    if (!x1 || !x2 || !y1 || !y2) return std::nullopt;
    // Between two whole steps the value is seldom whole: halfway from 10 to 13 it is 11.5, which
    // becomes 12.
    float firstStep = static_cast<float>(std::nearbyint(edges.firstStep));
    return FrameView{{entryText(firstStep), x1->text, x2->text, y1->text, y2->text},
                     {firstStep, x1->value, x2->value, y1->value, y2->value}};
}

View exploreView(const FrameView& frame) {
    const Entries& p = frame.parameters;
    return {frame.texts, {p.firstStep, p.x1, p.x2, p.y1, p.y2}};
}

// Neighbouring rates of `count` steps from `low` to `high` differ. A step
// of two units in the last place of the largest rate or more keeps them
// apart however each is rounded, which settles most frames without the
// exact model; the rest are compared one by one.
bool ratesDistinct(float low, float high, int count) {
    // The count and the indices below go through int16_t, so `count` must not exceed 32767.
    exactModel::Stored step = exactModel::planeStep(high, low, static_cast<int16_t>(count));
    if (step.overflows) return false;
    float largest = std::max(std::fabs(low), std::fabs(high));
    // The gap to the next single above, about 1.19e-7 for a largest rate of 1.
    float unit = std::nextafter(largest, INFINITY) - largest;
    if (std::fabs(step.value) >= 2 * unit) return true;
    exactModel::Stored previous = exactModel::rate(0, step.value, low);
    for (int i = 1; i <= count; ++i) {
        exactModel::Stored next = exactModel::rate(static_cast<int16_t>(i), step.value, low);
        if (next.overflows || next.value == previous.value) return false;
        previous = next;
    }
    return true;
}

// In the order --to takes them, so the result can be pasted after it.
std::string numbersOf(const FrameView& view) {
    std::string line;
    for (const std::string& text : view.texts) line += (line.empty() ? "" : " ") + text;
    return line;
}

std::string frameName(int index, int frames) {
    return "frame " + std::to_string(index) + " (of 0 to " + std::to_string(frames - 1) + ")";
}

}  // namespace

// Across and down each have their own factor, so the shape of the view may change on the way.
FrameEdges edgesAt(const Entries& first, const Entries& last, double t) {
    Axis x = axisAt(xAxis(first), xAxis(last), t), y = axisAt(yAxis(first), yAxis(last), t);
    double firstStep = wholeStep(first.firstStep) + t * (wholeStep(last.firstStep) - wholeStep(first.firstStep));
    return {x.low, x.size, y.low, y.size, firstStep};
}

FixedPoint fixedPointOf(const Entries& first, const Entries& last) {
    return {fixedOf(xAxis(first), xAxis(last)), fixedOf(yAxis(first), yAxis(last))};
}

std::optional<std::string> pathProblem(const Entries& first, const Entries& last) {
    struct Side {
        Axis first, last;
        const char *size, *sum, *low, *high, *before, *after, *names;
    };
    // The two axes differ just in these words, so one loop serves both.
    const Side sides[] = {
        {xAxis(first), xAxis(last), "wide", "X1 + X2", "the left edge -X1", "the right edge X2", "left of",
         "right of", "X1 and X2"},
        {yAxis(first), yAxis(last), "high", "Y1 + Y2", "the top row -Y1", "the bottom row Y2", "above", "below",
         "Y1 and Y2"},
    };
    for (const Side& side : sides) {
        if (side.first.size == 0)
            return std::string("the first view is 0 ") + side.size + " (" + side.sum + " is 0): nothing to zoom from";
        if (side.last.size == 0)
            return std::string("the --to view is 0 ") + side.size + " (" + side.sum + " is 0): nothing to zoom to";
        // Neither size is zero by now, so this comparison settles the sign, and the ratio of the
        // sizes is positive.
        if ((side.first.size > 0) != (side.last.size > 0))
            return std::string("--to puts ") + side.low + " " + (side.last.size > 0 ? side.before : side.after) +
                   " " + side.high + ", unlike the first view: a movie cannot turn the picture over (check the "
                   "signs of " + side.names + ")";
    }
    return std::nullopt;
}

// Testing index 0 first lets a movie of one frame return the first view without dividing by frames
// - 1, which is 0 there. With 5 frames, index 1 lies at t = 0.25.
std::optional<FrameView> frameView(const Entries& first, const Entries& last, int index, int frames,
                                   int scale) {
    if (index == 0) return givenView(first);
    if (index == frames - 1) return givenView(last);
    return viewAt(first, last, double(index) / (frames - 1), scale);
}

// Scale 1 uses the explorer's own test; larger scales have more columns and rows between the same
// edges, so the steps are counted again.
bool framePrecise(const FrameView& view, int scale) {
    if (scale == 1) return neighboursDistinct(exploreView(view));
    const Entries& p = view.parameters;
    return ratesDistinct(-p.x1, p.x2, screenSize::width * scale) &&
           ratesDistinct(-p.y1, p.y2, screenSize::height * scale);
}

MoviePlan planMovie(const Entries& first, const Entries& last, int frames, int scale) {
    MoviePlan plan;
    // Must come before any frame is computed, as the path takes the logarithm of the ratio of the
    // sizes.
    if (std::optional<std::string> problem = pathProblem(first, last)) {
        plan.problem = *problem;
        return plan;
    }
    for (int i = 0; i < frames; ++i) {
        std::optional<FrameView> view = frameView(first, last, i, frames, scale);
        // The end views do not pass through viewAt, so planeOf is what checks them here.
        if (!view || !planeOf(exploreView(*view))) {
            plan.problem = frameName(i, frames) + ": its edges or steps overflow a single";
            plan.frames.clear();
            return plan;
        }
        if (framePrecise(*view, scale)) {
            plan.frames.push_back(*view);
            continue;
        }
        plan.problem = frameName(i, frames) +
                       " zooms deeper than single precision reaches: neighbouring columns or rows would get the "
                       "same rate";
        if (i == 0) {
            plan.problem += " already in the first view";
        } else {
            // The deepest view on this path: between the last frame that
            // keeps its neighbours apart and this one.
            double good = double(i - 1) / (frames - 1), bad = double(i) / (frames - 1);
            FrameView deepest = plan.frames.back();
            // Keeps `good` at a time that passed and `bad` at one that failed. With 101 frames the
            // gap of 0.01 falls below 1e-15 after about 44 halvings; with 2 frames it starts at 1
            // and the limit of 48 ends the search.
            for (int step = 0; step < 48 && bad - good > 1e-15; ++step) {
                double middle = (good + bad) / 2;
                std::optional<FrameView> tried = viewAt(first, last, middle, scale);
                if (tried && framePrecise(*tried, scale)) {
                    good = middle;
                    // Keeps the tested view itself, so the numbers offered in the message are ones
                    // that passed.
                    deepest = *tried;
                } else {
                    bad = middle;
                }
            }
            // Measured by width alone: from a width of 4 to one of 0.001 it says 4000.
            double depth = std::fabs(xAxis(first).size / xAxis(deepest.parameters).size);
            char factor[32];
            std::snprintf(factor, sizeof factor, "%.4g", depth);
            plan.problem += ". The deepest zoom there is " + std::string(factor) +
                            " times the first view's: --to " + numbersOf(deepest);
        }
        plan.frames.clear();
        return plan;
    }
    return plan;
}

}  // namespace kalmeron
