#pragma once
// The plane a scan draws: derived once from the five entries (derivePlane,
// scan.h), then only read. Its fields are the renderer's variables of
// those names.
#include <cstdint>

#include "renderer/scan/entries.h"
#include "renderer/scan/screenSize.h"

namespace kalmeron {

struct DerivedPlane {
    Entries entries;
    float xMin, xMax, yMin, yMax;
    int16_t screenWidth, screenHeight, stepLimit;
    float escapeLimit, orbitStart;
    float xStep, yStep;
};

inline ScanGrid scanGridOf(const DerivedPlane& plane) { return scanGridOf(plane.screenWidth, plane.screenHeight); }

}  // namespace kalmeron
