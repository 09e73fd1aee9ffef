/*
 * Whole-number arithmetic that sizes the window, places the picture and maps its pixels back to
 * frame pixels; the functions share no state.
 */
#include "platform/sdl/pictureScale.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/frameBuffer.h"

namespace kalmeron {

PixelSize initialWindowSize(PixelSize usable, double pixelDensity) {
    // Written as a negation so that a NaN density is caught too.
    if (!(pixelDensity > 0)) pixelDensity = 1;  // unknown: take units for pixels
    int realWidth = static_cast<int>(std::floor(usable.width * pixelDensity));
    int realHeight = static_cast<int>(std::floor(usable.height * pixelDensity));
    // 1280x720 units at density 1.5 are 1920x1080 pixels: min(3, 2) = 2, so the window becomes
    // 854x640 units.
    int scale = std::max(1, std::min(realWidth / frameWidth, realHeight / frameHeight));
    // Rounded up: a drawable a pixel short would lose the whole multiple.
    return {static_cast<int>(std::ceil(frameWidth * scale / pixelDensity)),
            static_cast<int>(std::ceil(frameHeight * scale / pixelDensity))};
}

PictureRect pictureRect(PixelSize drawable) {
    int width = std::max(0, drawable.width), height = std::max(0, drawable.height);
    int scale = std::min(width / frameWidth, height / frameHeight);
    int w, h;
    if (scale >= 1) {
        w = frameWidth * scale;
        h = frameHeight * scale;
    } else {
        // A 500x400 drawable gives min(125, 133) = 125, hence 500x375.
        int unit = std::min(width / 4, height / 3);
        w = 4 * unit;
        h = 3 * unit;
    }
    return {(width - w) / 2, (height - h) / 2, w, h};
}

int frameIndexAt(int pixel, int pictureSize, int frameSize) {
    // pictureSize must not be zero. From 1280 to 640, pixel 3 gives 7 * 640 / 2560, frame pixel 1.
    return static_cast<int>((2 * int64_t{pixel} + 1) * frameSize / (2 * int64_t{pictureSize}));
}

}  // namespace kalmeron
