#pragma once
// How deep a view can go: the rates are singles, so a view narrow enough
// gives neighbouring columns (or rows) the same rate, and the picture
// repeats them. Zooming in stops before that.
#include <optional>

#include "explore/view.h"

namespace kalmeron {

// Whether every column's rate differs from the next one's, and every row's.
bool neighboursDistinct(const View& view);

// The deepest zoom about (x, y) that keeps the neighbours distinct: the
// largest factor (to within 1/64 of a doubling) and its view; none where
// the view itself repeats them or overflows.
struct DeepestZoom {
    double factor;
    View view;
};
std::optional<DeepestZoom> deepestZoom(const View& view, double x, double y);

}  // namespace kalmeron
