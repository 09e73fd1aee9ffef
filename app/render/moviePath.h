#pragma once
// The views of a zoom movie, from a first view to a last in N frames. The
// width and height change by the same factor from frame to frame (their
// logarithms linearly), so the zoom's speed looks even, and the edges keep
// the point that the similarity from the first view to the last leaves in
// place at the same spot of the screen: a zoom into a corner flies into it.
// The first step goes linearly, rounded to a whole number. Each frame is
// then a view as the explorer makes one: its edges the shortest decimals
// within a quarter of the frame's pixel, read as the prompts read them, so
// that its five numbers draw exactly that frame anywhere.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "app/render/parameterCheck.h"

namespace kalmeron {

// Where the edges of the frame at t (0: the first view, 1: the last) lie:
// the left column's value and the width to the right edge, the top row's
// value and the height to the bottom row; and the first step before it is
// rounded.
struct FrameEdges {
    double left, width, top, height, firstStep;
};

FrameEdges edgesAt(const Entries& first, const Entries& last, double t);

// The one place of the plane at the same fraction of the screen in every
// frame, across and down; none on an axis the movie only pans (its fixed
// point lies at infinity).
struct FixedPoint {
    std::optional<double> x, y;
};
FixedPoint fixedPointOf(const Entries& first, const Entries& last);

// Why the two views make no movie, or none: a width or height of zero, or
// one whose sign the last view turns over (the picture would have to pass
// through nothing on the way).
std::optional<std::string> pathProblem(const Entries& first, const Entries& last);

struct FrameView {
    std::array<std::string, 5> texts;  // firstStep, x1, x2, y1, y2 as typed
    Entries parameters;                // as the prompts read them
};

// The frame's view, `index` of `frames`: the first and the last are the
// views as given; none where an edge would overflow.
std::optional<FrameView> frameView(const Entries& first, const Entries& last, int index, int frames,
                                   int scale);

// Whether neighbouring columns, and rows, of the picture at `scale` get
// different rates: the deepest a view can go with singles.
bool framePrecise(const FrameView& view, int scale);

struct MoviePlan {
    std::vector<FrameView> frames;  // all of them, or none with the problem
    std::string problem;
};

// Every frame's view, checked before any is drawn: the first frame that is
// too deep is named, with the deepest zoom this path reaches before it.
MoviePlan planMovie(const Entries& first, const Entries& last, int frames, int scale);

}  // namespace kalmeron
