#pragma once
// Gestures to new views. A gesture puts the edges somewhere on the plane,
// in binary64 from the view's own plane (its stored singles); each edge
// is then the shortest decimal within a quarter of a pixel of the new
// view (shortestDecimal.h), and the view is what the prompts read from
// those texts. The first step is kept as typed. Places are screen pixels
// of the 640×480 picture, fractions allowed; column x is at x, row y at y.
#include <optional>

#include "explore/view.h"

namespace kalmeron {

// Where a gesture puts the edges: the left column's and the top row's
// values, and the new steps between columns and rows.
struct EdgeTargets {
    double xMin, xStep, yMin, yStep;
};

// The view whose edges are the shortest decimals near the targets; none
// where an edge or the plane would overflow.
std::optional<View> viewNear(const View& from, const EdgeTargets& targets);

// The point under (x, y) stays there; the steps are divided by `factor`
// (2 is a wheel notch in, 0.5 one out; any positive factor). None where
// the new view would overflow, or would zoom in so far that neighbouring
// columns or rows get the same rate (precision.h).
std::optional<View> zoom(const View& view, double x, double y, double factor);

// The picture follows the pointer by (dx, dy) pixels.
std::optional<View> pan(const View& view, double dx, double dy);

// A box kept at 4:3, from the corner where the drag began towards the
// pointer: at least as wide and as high as the drag.
struct PixelBox {
    double left, top, width, height;
};
std::optional<PixelBox> boxOf(double fromX, double fromY, double toX, double toY);

// The box's part of the picture as the whole new picture.
std::optional<View> zoomToBox(const View& view, const PixelBox& box);

// The targets of each gesture, for tests and for the preview (where the
// old picture goes on the screen).
std::optional<EdgeTargets> zoomTargets(const View& view, double x, double y, double factor);
std::optional<EdgeTargets> panTargets(const View& view, double dx, double dy);
std::optional<EdgeTargets> boxTargets(const View& view, const PixelBox& box);

}  // namespace kalmeron
