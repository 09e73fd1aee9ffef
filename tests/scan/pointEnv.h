#pragma once
// Runs single points outside any console: records the plots, ends on the
// first failure.
#include <vector>

#include "renderer/scan/iteratePoint.h"

namespace kalmeron {

struct PointEnv {
    int plots = 0;
    int16_t lastColour = -1;
    std::vector<int16_t> colours;
    void poll() {}
    void plot(int16_t, int16_t, int16_t colour) {
        ++plots;
        lastColour = colour;
        colours.push_back(colour);
    }
};

// One point's plane, as much of it as a point reads, as the main sequence
// derives it; and the state carried into the point and out of it.
struct PointSetting {
    DerivedPlane plane;
    Carried carried{};
};

inline PointSetting pointSetting(float firstStep) {
    PointSetting s{};
    s.plane.entries.firstStep = firstStep;
    s.plane.stepLimit = 256;
    s.plane.escapeLimit = 1E16f;
    s.plane.orbitStart = 0.5f;
    return s;
}

struct PointOutcome {
    int16_t colour;
    int plots;
    uint16_t error;  // 0 when the point finished
    std::vector<int16_t> colours;
};

inline PointOutcome runPoint(PointSetting& s, float rowRate, float columnRate) {
    PointEnv env;
    s.carried.rate.values[0] = rowRate;
    s.carried.rate.values[1] = columnRate;
    try {
        iteratePoint(s.plane, s.carried, env, 0, 0);
    } catch (const RunTimeError& e) {
        return {env.lastColour, env.plots, e.code, env.colours};
    }
    return {env.lastColour, env.plots, 0, env.colours};
}

}  // namespace kalmeron
