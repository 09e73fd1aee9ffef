#pragma once
// What a scan changes, all zero at start. The carried state is the scan's
// position, the rates its loops set, and the sum and limit that carry from
// point to point: what outlives a point, and what a failure's cause is told
// from. A point's own variables live as long as the point. The fields are
// the renderer's variables of those names.
#include <cstdint>

#include "renderer/model/numericModel.h"

namespace kalmeron {

struct Carried {
    int16_t row, column;
    int16_t rowBound, columnBound;  // the scan loops' stored upper bounds
    CheckedArray<float, 0, 1> rate;
    float exponentSum;
    int16_t sumLimit;
};

struct PointState {
    float orbit;
    int16_t step, phase;
    float term;
    int32_t scaledSum;
    int16_t colour;
    int16_t warmupLimit;
};

// 1E-10 as a single, used in place of a zero term.
constexpr float termFloor = 1e-10f;

}  // namespace kalmeron
