/*
 * Works in two stages, and each gives nothing as soon as one part fails: the typed texts become
 * singles, then the singles become a plane. The rate functions take a plane that planeOf has
 * accepted and do not look at the overflow flag again.
 */
#include "explore/view.h"

#include "renderer/entry/checkEntry.h"
#include "renderer/model/exactModel.h"

namespace kalmeron {

std::optional<View> viewOf(const std::array<std::string, 5>& texts) {
    View view{texts, {}};
    for (size_t i = 0; i < texts.size(); ++i) {
        CheckedEntry entry = checkEntry(texts[i]);
        if (entry.verdict != CheckedEntry::accepted) return std::nullopt;
        view.values[i] = entry.value;
    }
    return view;
}

std::optional<Plane> planeOf(const View& view) {
    float xMin = -view.values[1], yMin = -view.values[3];
    // Only x1 and y1 change sign; x2 and y2 go in as typed, beside the edge already negated.
    exactModel::Stored xStep = exactModel::planeStep(view.values[2], xMin, planeColumns);
    exactModel::Stored yStep = exactModel::planeStep(view.values[4], yMin, planeRows);
    if (xStep.overflows || yStep.overflows) return std::nullopt;
    Plane plane{xMin, xStep.value, yMin, yStep.value};
    // The rates run monotonically: the far edges are the largest.
    if (exactModel::rate(planeColumns, plane.xStep, plane.xMin).overflows ||
        exactModel::rate(planeRows, plane.yStep, plane.yMin).overflows)
        return std::nullopt;
    return plane;
}

float columnRate(const Plane& plane, int column) {
    // The cast narrows to 16 bits; 0 to 640 fits.
    return exactModel::rate(static_cast<int16_t>(column), plane.xStep, plane.xMin).value;
}

float rowRate(const Plane& plane, int row) {
    return exactModel::rate(static_cast<int16_t>(row), plane.yStep, plane.yMin).value;
}

}  // namespace kalmeron
