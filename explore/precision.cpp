#include "explore/precision.h"

#include <cmath>

#include "explore/gestures.h"

namespace kalmeron {

namespace {

template <class RateAt>
bool distinct(int count, RateAt rateAt) {
    float previous = rateAt(0);
    for (int i = 1; i <= count; ++i) {
        float next = rateAt(i);
        if (next == previous) return false;
        previous = next;
    }
    return true;
}

}  // namespace

bool neighboursDistinct(const View& view) {
    std::optional<Plane> plane = planeOf(view);
    if (!plane) return false;
    return distinct(planeColumns, [&](int c) { return columnRate(*plane, c); }) &&
           distinct(planeRows, [&](int r) { return rowRate(*plane, r); });
}

std::optional<DeepestZoom> deepestZoom(const View& view, double x, double y) {
    if (!neighboursDistinct(view)) return std::nullopt;
    // Doublings: a single has 24 bits and 254 binades, so the deepest is
    // within 2^300 of any view. The steps shrink with the factor, and the
    // bisection takes the last factor that still zoomed.
    DeepestZoom deepest{1, view};
    double low = 0, high = 300;
    while (high - low > 1.0 / 64) {
        double middle = (low + high) / 2;
        std::optional<View> zoomed = zoom(view, x, y, std::exp2(middle));
        if (zoomed) {
            low = middle;
            deepest = {std::exp2(middle), *zoomed};
        } else {
            high = middle;
        }
    }
    return deepest;
}

}  // namespace kalmeron
