#pragma once
// The screen the picture fills, mode 12's 640 x 480, and the points of its
// scan: columns 0 to 640 and rows 0 to 480, the bounds included.
#include <cstdint>

namespace kalmeron {

namespace screenSize {

constexpr int16_t width = 640;
constexpr int16_t height = 480;
constexpr int scanColumns = width + 1;
constexpr int scanRows = height + 1;
constexpr int scanPoints = scanColumns * scanRows;

}  // namespace screenSize

}  // namespace kalmeron
