#pragma once
// The plane and its scan, written once for any environment that can poll
// and plot: the program runs it on its console, workers and tools on their
// own. Each `env.poll()` begins a source line of the main sequence.
#include "renderer/scan/codePlaces.h"
#include "renderer/scan/iteratePoint.h"

namespace kalmeron {

// The bounds and steps of the plane from the five parameters, on the
// program's screen or on one `scale` times wider and higher (1 to maxScale).
template <PollingEnv Env>
void derivePlane(RendererState& r, Env& env, int scale = 1) {
    env.poll();
    r.xMin = -r.x1;
    r.xMax = r.x2;
    r.yMin = -r.y1;
    r.yMax = r.y2;

    env.poll();
    r.screenWidth = static_cast<int16_t>(screenSize::width * scale);
    r.screenHeight = static_cast<int16_t>(screenSize::height * scale);
    r.stepLimit = 256;
    r.escapeLimit = storeExactly(1E16, CodePlace::escapeLimit);

    env.poll();
    r.orbitStart = 0.5f;

    env.poll();
    r.xStep = planeStep(r.xMax, r.xMin, r.screenWidth, CodePlace::xStep);
    r.yStep = planeStep(r.yMax, r.yMin, r.screenHeight, CodePlace::yStep);
}

// The row's value and the column's value, each from its own index (never by
// adding the step to the previous one).
template <PollingEnv Env>
void setRowRate(RendererState& r, Env& env) {
    env.poll();
    r.rate.at(0, CodePlace::rowRate) = rateAt(r.row, r.yStep, r.yMin, CodePlace::rowRate);
}

template <PollingEnv Env>
void setColumnRate(RendererState& r, Env& env) {
    env.poll();
    r.rate.at(1, CodePlace::columnRate) = rateAt(r.column, r.xStep, r.xMin, CodePlace::columnRate);
}

// Rows 0 to 480, and in each columns 0 to 640, bounds included.
template <ScanEnv Env>
void scanPlane(RendererState& r, Env& env) {
    env.poll();
    r.rowBound = r.screenHeight;
    for (r.row = 0; r.row <= r.rowBound;) {
        setRowRate(r, env);

        env.poll();
        r.columnBound = r.screenWidth;
        for (r.column = 0; r.column <= r.columnBound;) {
            setColumnRate(r, env);
            iteratePoint(r, env, r.column, r.row);

            env.poll();
            r.column = addInteger(r.column, 1, CodePlace::nextColumn);
        }

        env.poll();
        r.row = addInteger(r.row, 1, CodePlace::nextRow);
    }
}

inline ScanGrid scanGridOf(const RendererState& r) { return scanGridOf(r.screenWidth, r.screenHeight); }

// The renderer's variables for five parameters with the plane derived: what
// the main sequence holds when its scan begins, or a poster's at `scale`.
inline RendererState planeOf(float firstStep, float x1, float x2, float y1, float y2, int scale = 1) {
    RendererState r{};
    r.firstStep = firstStep;
    r.x1 = x1;
    r.x2 = x2;
    r.y1 = y1;
    r.y2 = y2;
    struct {
        void poll() {}
    } quiet;
    derivePlane(r, quiet, scale);
    return r;
}

}  // namespace kalmeron
