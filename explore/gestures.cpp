/*
 * Works out the view that a zoom, a pan or a dragged box leads to. Each gesture reads the plane of
 * the current view and computes edge targets in doubles, and viewNear turns those into texts and
 * values. An empty result at any stage is handed straight up to the caller.
 */
#include "explore/gestures.h"

#include <cmath>

#include "explore/precision.h"
#include "explore/shortestDecimal.h"

namespace kalmeron {

namespace {

bool isPositive(double value) { return std::isfinite(value) && value > 0; }

}  // namespace

std::optional<View> viewNear(const View& from, const EdgeTargets& targets) {
    // A step can be negative, and shortestDecimal refuses a negative tolerance, hence the absolute
    // values.
    double xQuarter = std::fabs(targets.xStep) / 4, yQuarter = std::fabs(targets.yStep) / 4;
    // The left and top edges are stored negated: a left edge of -2 is kept as "2".
    std::optional<TypedNumber> x1 = shortestDecimal(-targets.xMin, xQuarter);
    std::optional<TypedNumber> x2 = shortestDecimal(targets.xMin + planeColumns * targets.xStep, xQuarter);
    std::optional<TypedNumber> y1 = shortestDecimal(-targets.yMin, yQuarter);
    std::optional<TypedNumber> y2 = shortestDecimal(targets.yMin + planeRows * targets.yStep, yQuarter);
    if (!x1 || !x2 || !y1 || !y2) return std::nullopt;
    View view{{from.texts[0], x1->text, x2->text, y1->text, y2->text},
              {from.values[0], x1->value, x2->value, y1->value, y2->value}};
    // The rounded edges differ slightly from the targets, so the plane is checked again on what
    // will really be used.
    if (!planeOf(view)) return std::nullopt;
    return view;
}

std::optional<EdgeTargets> zoomTargets(const View& view, double x, double y, double factor) {
    std::optional<Plane> plane = planeOf(view);
    if (!plane || !isPositive(factor) || !std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
    double xAt = plane->xMin + x * plane->xStep, yAt = plane->yMin + y * plane->yStep;
    double xStep = plane->xStep / factor, yStep = plane->yStep / factor;
    // Solves for the edge that keeps xAt under x. With xMin -2, step 0.01, x 100 and factor 2, xAt
    // is -1, the step becomes 0.005 and the new xMin is -1.5.
    return EdgeTargets{xAt - x * xStep, xStep, yAt - y * yStep, yStep};
}

std::optional<EdgeTargets> panTargets(const View& view, double dx, double dy) {
    std::optional<Plane> plane = planeOf(view);
    if (!plane || !std::isfinite(dx) || !std::isfinite(dy)) return std::nullopt;
    // Dragging right lowers the left edge: 10 pixels at step 0.01 move it from -2 to -2.1.
    return EdgeTargets{plane->xMin - dx * plane->xStep, plane->xStep, plane->yMin - dy * plane->yStep, plane->yStep};
}

std::optional<EdgeTargets> boxTargets(const View& view, const PixelBox& box) {
    std::optional<Plane> plane = planeOf(view);
    if (!plane || !isPositive(box.width) || !isPositive(box.height)) return std::nullopt;
    return EdgeTargets{plane->xMin + box.left * plane->xStep, plane->xStep * (box.width / planeColumns),
                       plane->yMin + box.top * plane->yStep, plane->yStep * (box.height / planeRows)};
}

// Zooming in stops where the picture would repeat columns or rows; out,
// and sideways, only an overflow stops it.
std::optional<View> zoom(const View& view, double x, double y, double factor) {
    std::optional<EdgeTargets> targets = zoomTargets(view, x, y, factor);
    if (!targets) return std::nullopt;
    std::optional<View> zoomed = viewNear(view, *targets);
    // Checked only when zooming in, so a view that already repeats columns can still be zoomed
    // out.
    if (zoomed && factor > 1 && !neighboursDistinct(*zoomed)) return std::nullopt;
    return zoomed;
}

std::optional<View> pan(const View& view, double dx, double dy) {
    std::optional<EdgeTargets> targets = panTargets(view, dx, dy);
    if (!targets) return std::nullopt;
    return viewNear(view, *targets);
}

std::optional<PixelBox> boxOf(double fromX, double fromY, double toX, double toY) {
    double dx = toX - fromX, dy = toY - fromY;
    // The larger of the two ratios wins, so the box covers the whole drag. A drag of (40, -60)
    // gives k = 20, a box of 80 by 60 that extends upwards from the start. A drag of no length
    // gives k = 0 and no box.
    double k = std::max(std::fabs(dx) / 4, std::fabs(dy) / 3);
    if (!isPositive(k)) return std::nullopt;
    double width = 4 * k, height = 3 * k;
    return PixelBox{dx < 0 ? fromX - width : fromX, dy < 0 ? fromY - height : fromY, width, height};
}

std::optional<View> zoomToBox(const View& view, const PixelBox& box) {
    std::optional<EdgeTargets> targets = boxTargets(view, box);
    if (!targets) return std::nullopt;
    std::optional<View> zoomed = viewNear(view, *targets);
    if (zoomed && box.width < planeColumns && !neighboursDistinct(*zoomed)) return std::nullopt;
    return zoomed;
}

}  // namespace kalmeron
