#pragma once
// The screen the picture fills, mode 12's 640 x 480, and the points of its
// scan: columns 0 to screenWidth and rows 0 to screenHeight, the bounds
// included. A poster is the same program on a screen `scale` times wider
// and higher; the program's own screen is scale 1.
#include <cstdint>

namespace kalmeron {

// The points a scan visits, from the screen it scans: one more than the
// screen each way.
struct ScanGrid {
    int columns, rows;
    constexpr int64_t points() const { return int64_t{columns} * rows; }
};

constexpr ScanGrid scanGridOf(int16_t screenWidth, int16_t screenHeight) {
    return {screenWidth + 1, screenHeight + 1};
}

namespace screenSize {

constexpr int16_t width = 640;
constexpr int16_t height = 480;
constexpr ScanGrid grid = scanGridOf(width, height);
// 640 x 32 = 20480 leaves the 16-bit column counter room to pass its bound.
constexpr int maxScale = 32;

}  // namespace screenSize

}  // namespace kalmeron
