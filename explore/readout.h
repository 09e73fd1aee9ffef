#pragma once
// The view as people read it: its ranges with the signs as they are on
// the plane ("across -2 to 4, down -2 to 4"), and the two rates a pixel
// is drawn with.
#include <optional>
#include <string>

#include "explore/view.h"

namespace kalmeron {

std::string rangesText(const View& view);

struct PixelRates {
    int column, row;
    float across, down;  // the column's rate and the row's
    std::string acrossText, downText;
};

// The rates of the pixel under (x, y), inside the 640×480 picture; none
// outside it.
std::optional<PixelRates> ratesUnder(const View& view, double x, double y);

}  // namespace kalmeron
