#pragma once

namespace kalmeron {

// Where the 640x480 screen goes on a desktop that may scale its units: the
// window is sized in the desktop's logical units, the picture placed in real
// pixels, so that a 150 % or 200 % desktop still gets crisp whole multiples.

struct PixelSize {
    int width = 0, height = 0;
    friend bool operator==(PixelSize, PixelSize) = default;
};

struct PictureRect {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(PictureRect, PictureRect) = default;
};

// The window's first size, in logical units, for a desktop whose usable area
// is `usable` logical units at `pixelDensity` real pixels per unit: the
// largest whole multiple of 640x480 real pixels that fits (at least one).
PixelSize initialWindowSize(PixelSize usable, double pixelDensity);

// The picture's place in a drawable of `drawable` real pixels: the largest
// whole multiple of 640x480 that fits, centred; when not even one fits, the
// largest exact 4:3 rectangle, so that the whole picture stays visible.
PictureRect pictureRect(PixelSize drawable);

// Which of `frameSize` frame pixels (across or down) pixel `pixel` of a
// picture `pictureSize` real pixels long shows: the nearest, by the pixels'
// centres, so a whole multiple repeats every frame pixel exactly that often.
int frameIndexAt(int pixel, int pictureSize, int frameSize);

}  // namespace kalmeron
