#pragma once
// The plane and its scan, written once for any environment that can poll
// and plot: the program runs it on its console, workers and tools on their
// own. Each `env.poll()` begins a source line of the main sequence.
#include "renderer/scan/codePlaces.h"
#include "renderer/scan/iteratePoint.h"

namespace kalmeron {

// The bounds and steps of the plane from the five entries, on the
// program's screen or on one `scale` times wider and higher (1 to maxScale).
// A failure leaves no plane: nothing draws on one half derived.
template <PollingEnv Env>
DerivedPlane derivePlane(const Entries& entries, Env& env, int scale = 1) {
    DerivedPlane p{};
    p.entries = entries;

    env.poll();
    p.xMin = -entries.x1;
    p.xMax = entries.x2;
    p.yMin = -entries.y1;
    p.yMax = entries.y2;

    env.poll();
    p.screenWidth = static_cast<int16_t>(screenSize::width * scale);
    p.screenHeight = static_cast<int16_t>(screenSize::height * scale);
    p.stepLimit = 256;
    p.escapeLimit = storeExactly(1E16, CodePlace::escapeLimit);

    env.poll();
    p.orbitStart = 0.5f;

    env.poll();
    p.xStep = planeStep(p.xMax, p.xMin, p.screenWidth, CodePlace::xStep);
    p.yStep = planeStep(p.yMax, p.yMin, p.screenHeight, CodePlace::yStep);
    return p;
}

// The row's value and the column's value, each from its own index (never by
// adding the step to the previous one).
template <PollingEnv Env>
void setRowRate(const DerivedPlane& plane, Carried& c, Env& env) {
    env.poll();
    c.rate.at(0, CodePlace::rowRate) = rateAt(c.row, plane.yStep, plane.yMin, CodePlace::rowRate);
}

template <PollingEnv Env>
void setColumnRate(const DerivedPlane& plane, Carried& c, Env& env) {
    env.poll();
    c.rate.at(1, CodePlace::columnRate) = rateAt(c.column, plane.xStep, plane.xMin, CodePlace::columnRate);
}

// Rows 0 to 480, and in each columns 0 to 640, bounds included.
template <ScanEnv Env>
void scanPlane(const DerivedPlane& plane, Carried& c, Env& env) {
    env.poll();
    c.rowBound = plane.screenHeight;
    for (c.row = 0; c.row <= c.rowBound;) {
        setRowRate(plane, c, env);

        env.poll();
        c.columnBound = plane.screenWidth;
        for (c.column = 0; c.column <= c.columnBound;) {
            setColumnRate(plane, c, env);
            iteratePoint(plane, c, env, c.column, c.row);

            env.poll();
            c.column = addInteger(c.column, 1, CodePlace::nextColumn);
        }

        env.poll();
        c.row = addInteger(c.row, 1, CodePlace::nextRow);
    }
}

// The plane of five entries, derived without polls: what the main sequence
// holds when its scan begins, or a poster's at `scale`.
inline DerivedPlane planeOf(const Entries& entries, int scale = 1) {
    struct {
        void poll() {}
    } quiet;
    return derivePlane(entries, quiet, scale);
}

}  // namespace kalmeron
