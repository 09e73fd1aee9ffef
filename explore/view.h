#pragma once
// A view: the five entries of one run, as typed (the first step kept as
// the person typed it) and as the prompts read them, and the plane the
// program derives from them. The left edge is -x1 and the top row's
// value -y1; column c's rate is xMin + c·xStep, row r's yMin + r·yStep,
// each stored as a single.
#include <array>
#include <optional>
#include <string>

namespace kalmeron {

struct View {
    std::array<std::string, 5> texts;  // firstStep, x1, x2, y1, y2
    std::array<float, 5> values;
};

// The view the five texts type, if the prompts take each of them.
std::optional<View> viewOf(const std::array<std::string, 5>& texts);

struct Plane {
    float xMin, xStep, yMin, yStep;
};

// The view's plane, if the program draws it without an overflow (the
// steps and the rates of the last column and row).
std::optional<Plane> planeOf(const View& view);

constexpr int planeColumns = 640;  // the columns' steps; 641 columns, 0 to 640
constexpr int planeRows = 480;

float columnRate(const Plane& plane, int column);
float rowRate(const Plane& plane, int row);

}  // namespace kalmeron
