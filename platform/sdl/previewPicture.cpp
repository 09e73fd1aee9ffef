/*
 * Makes moved, scaled and cropped copies of a picture by working backwards: for every pixel of the
 * result a small rule tells where in the old picture to look, and one shared loop fetches the
 * attribute there. Going from result to source leaves no holes when the picture grows. The outline
 * needs no such rule and is plotted into a by-value copy.
 */
#include "platform/sdl/previewPicture.h"

#include <algorithm>
#include <cmath>

#include "platform/frameBuffer.h"

namespace kalmeron {

namespace {

// Each pixel of the new picture from the old one's pixel under its centre.
template <class SourceOf>
AttributePicture mapped(const AttributePicture& picture, SourceOf sourceOf) {
    AttributePicture result(frameWidth * frameHeight, 0);
    for (int y = 0; y < frameHeight; ++y)
        for (int x = 0; x < frameWidth; ++x) {
            auto [sx, sy] = sourceOf(x + 0.5, y + 0.5);
            // floor, not a bare cast: a cast turns -0.4 into column 0 and would smear the edge
            // outwards, while floor gives -1, which the test below rejects.
            int column = static_cast<int>(std::floor(sx)), row = static_cast<int>(std::floor(sy));
            if (column >= 0 && column < frameWidth && row >= 0 && row < frameHeight)
                result[y * frameWidth + x] = picture[row * frameWidth + column];
        }
    return result;
}

struct Place {
    double x, y;
};

}  // namespace

AttributePicture zoomedPicture(const AttributePicture& picture, double x, double y, double factor) {
    // Undoes the zoom, so factor must not be 0: with factor 2 about x = 100, new column 300 reads
    // 100 + 200.5 / 2 = 200.25, column 200.
    return mapped(picture, [&](double px, double py) { return Place{x + (px - x) / factor, y + (py - y) / factor}; });
}

AttributePicture shiftedPicture(const AttributePicture& picture, double dx, double dy) {
    return mapped(picture, [&](double px, double py) { return Place{px - dx, py - dy}; });
}

AttributePicture partPicture(const AttributePicture& picture, double left, double top, double width, double height) {
    return mapped(picture, [&](double px, double py) {
        return Place{left + px * width / frameWidth, top + py * height / frameHeight};
    });
}

AttributePicture outlinedPicture(AttributePicture picture, double left, double top, double width, double height,
                                 uint8_t colour) {
    int x0 = static_cast<int>(std::lround(left)), y0 = static_cast<int>(std::lround(top));
    int x1 = static_cast<int>(std::lround(left + width)), y1 = static_cast<int>(std::lround(top + height));
    auto plot = [&](int x, int y) {
        if (x >= 0 && x < frameWidth && y >= 0 && y < frameHeight) picture[y * frameWidth + x] = colour;
    };
    // Clamped so that an outline reaching far outside costs no extra steps; plot still checks the
    // fixed coordinate.
    for (int x = std::max(x0, 0); x <= std::min(x1, frameWidth - 1); ++x) {
        plot(x, y0);
        plot(x, y1);
    }
    for (int y = std::max(y0, 0); y <= std::min(y1, frameHeight - 1); ++y) {
        plot(x0, y);
        plot(x1, y);
    }
    return picture;
}

}  // namespace kalmeron
