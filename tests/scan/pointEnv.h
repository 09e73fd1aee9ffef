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

// The renderer's variables as the main sequence leaves them before the scan.
inline RendererState planeState(float firstStep) {
    RendererState r{};
    r.firstStep = firstStep;
    r.stepLimit = 256;
    r.escapeLimit = 1E16f;
    r.orbitStart = 0.5f;
    return r;
}

struct PointOutcome {
    int16_t colour;
    int plots;
    uint16_t error;  // 0 when the point finished
    std::vector<int16_t> colours;
};

inline PointOutcome runPoint(RendererState& r, float rowRate, float columnRate) {
    PointEnv env;
    r.rate.values[0] = rowRate;
    r.rate.values[1] = columnRate;
    try {
        iteratePoint(r, env, 0, 0);
    } catch (const RunTimeError& e) {
        return {env.lastColour, env.plots, e.code, env.colours};
    }
    return {env.lastColour, env.plots, 0, env.colours};
}

}  // namespace kalmeron
