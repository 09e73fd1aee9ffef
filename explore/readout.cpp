/*
 * Writes a view's ranges as text and finds the column, row and rates of the pixel under a point.
 */
#include "explore/readout.h"

#include <cmath>

#include "renderer/entry/entryText.h"

namespace kalmeron {

std::string rangesText(const View& view) {
    return "across " + entryText(-view.values[1]) + " to " + entryText(view.values[2]) + ", down " +
           entryText(-view.values[3]) + " to " + entryText(view.values[4]);
}

std::optional<PixelRates> ratesUnder(const View& view, double x, double y) {
    // Written as a negated conjunction so that a NaN coordinate, which fails each comparison, is
    // refused before the casts to int below.
    if (!(x >= 0 && x < planeColumns && y >= 0 && y < planeRows)) return std::nullopt;
    std::optional<Plane> plane = planeOf(view);
    if (!plane) return std::nullopt;
    int column = static_cast<int>(std::floor(x)), row = static_cast<int>(std::floor(y));
    float across = columnRate(*plane, column), down = rowRate(*plane, row);
    return PixelRates{column, row, across, down, entryText(across), entryText(down)};
}

}  // namespace kalmeron
