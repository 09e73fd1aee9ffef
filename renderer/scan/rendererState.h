#pragma once
// The renderer's variables: one record, all zero at start. The program has
// one for the whole run; tests and parallel workers make their own.
#include <cstdint>

#include "renderer/model/numericModel.h"
#include "renderer/scan/screenSize.h"

namespace kalmeron {

struct RendererState {
    // The five parameters and the plane derived from them.
    float firstStep, x1, x2, y1, y2;
    float xMin, xMax, yMin, yMax;
    int16_t screenWidth, screenHeight, stepLimit;
    float escapeLimit, orbitStart;
    float xStep, yStep;
    CheckedArray<float, 0, 1> rate;
    int16_t row, column;
    int16_t rowBound, columnBound;  // the scan loops' stored upper bounds

    // Point iteration; exponentSum and sumLimit carry from point to point.
    float orbit;
    int16_t step, phase;
    float term, exponentSum;
    int32_t scaledSum;
    int16_t colour;
    int16_t warmupLimit, sumLimit;
};

// 1E-10 as a single, used in place of a zero term.
constexpr float termFloor = 1e-10f;

}  // namespace kalmeron
