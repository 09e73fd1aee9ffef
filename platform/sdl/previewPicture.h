#pragma once
// The preview of a gesture: the picture shown, moved and scaled as the
// gesture moves the plane, nearest neighbour, black where it has nothing.
// Pictures are frameWidth x frameHeight attributes, row by row; places are
// the screen's pixels, fractions allowed.
#include <cstdint>
#include <vector>

namespace kalmeron {

using AttributePicture = std::vector<uint8_t>;

// The point at (x, y) stays; everything else comes `factor` times closer to it.
AttributePicture zoomedPicture(const AttributePicture& picture, double x, double y, double factor);
// The picture followed the pointer by (dx, dy).
AttributePicture shiftedPicture(const AttributePicture& picture, double dx, double dy);
// The part left, top, width, height as the whole picture.
AttributePicture partPicture(const AttributePicture& picture, double left, double top, double width, double height);
// The picture with the part's outline drawn over it in `colour`.
AttributePicture outlinedPicture(AttributePicture picture, double left, double top, double width, double height,
                                 uint8_t colour);

}  // namespace kalmeron
