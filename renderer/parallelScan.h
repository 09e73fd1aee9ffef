#pragma once
// The scan on every core, point for point what the sequential scan gives:
// the final colour of every point, the carried exponentSum and sumLimit,
// and the first failure at its place.
#include <cstdint>

#include "renderer/RendererState.h"

// Where the settled points go, on the calling thread, in scan order.
struct ScanSink {
    virtual ~ScanSink() = default;
    virtual void poll() = 0;  // between points; may throw to stop the scan
    virtual void plot(int16_t column, int16_t row, int16_t colour) = 0;
};

// `r` holds the derived plane (derivePlane has run). One thread means the
// sequential scan itself. Each point is plotted once, in its final colour
// (or, for the failing point, in the colour it last had). On a failure it
// throws RunTimeError as the sequential scan would, with everything before
// the failing point plotted, and `r`'s position (row, column) and carried
// state (exponentSum, sumLimit) as that scan leaves them.
void scanInParallel(RendererState& r, ScanSink& sink, unsigned threads);

unsigned defaultScanThreads();
