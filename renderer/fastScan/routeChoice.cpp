#include "renderer/fastScan/routeChoice.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "platform/cores.h"
#include "renderer/fastScan/private/blockInLanes.h"
#include "renderer/fastScan/private/blockScan.h"
#include "renderer/fastScan/private/pointRecord.h"
#include "renderer/scan/scan.h"

namespace kalmeron {

namespace {

// Counts a point's polls, about five a map step: its work, as a worker
// would do it before any sum is carried.
struct CountingEnv {
    long polls = 0;
    bool sumStarted = false, escaped = false;
    void poll() { ++polls; }
    void sumStarts() { sumStarted = true; }
    void plot(int16_t, int16_t, int16_t) { escaped = escaped || !sumStarted; }
};

// What a sample of the plane's points costs, each as a worker would
// compute it before any sum is carried.
struct Sample {
    int points = 0;
    int escapes = 0;  // warm-up escapes
    long polls = 0;
    bool sumStarted = false;
};

constexpr int escapePolls = 5 * maxSumSteps / 2;  // a carried escape's sum steps, roughly

// The sample's work in polls: once a sum has started, later warm-up escapes
// carry its steps.
long workOf(const Sample& s) { return s.polls + (s.sumStarted ? long{s.escapes} * escapePolls : 0); }

// The program's screen has this many points; a poster's sample is as
// large, its stride as many times longer as its scan.
constexpr int64_t screenPoints = screenSize::grid.points();

// Every stride-th point in scan order, over rows and columns (the stride
// as on the program's screen), until one fails (the scan ends there) or
// `enough` holds for the sample so far.
template <class Enough>
Sample samplePlane(const DerivedPlane& plane, int screenStride, Enough enough) {
    Sample sample;
    const ScanGrid grid = scanGridOf(plane);
    const int64_t stride = std::max<int64_t>(screenStride, screenStride * grid.points() / screenPoints);
    for (int64_t index = 0; index < grid.points(); index += stride) {
        Carried w{};
        w.row = static_cast<int16_t>(index / grid.columns);
        w.column = static_cast<int16_t>(index % grid.columns);
        w.sumLimit = INT16_MIN;
        CountingEnv env;
        try {
            setRowRate(plane, w, env);
            setColumnRate(plane, w, env);
            iteratePoint(plane, w, env, w.column, w.row);
        } catch (const RunTimeError&) {
            break;
        }
        ++sample.points;
        sample.polls += env.polls;
        sample.escapes += env.escaped;
        sample.sumStarted = sample.sumStarted || env.sumStarted;
        if (enough(sample)) break;
    }
    return sample;
}

}  // namespace

bool workersCanShare(const DerivedPlane& plane, unsigned threads) {
    double s = std::nearbyint(double(plane.entries.firstStep));
    return threads > 1 && s >= 0 && s <= 32767;
}

bool worthSharing(const DerivedPlane& plane) {
    // Below about 8 map steps a point the caller's settling is the scan.
    // Where the lanes take the plane, one thread is some times faster than
    // the sequential scan, and the workers, with their start and hand-offs,
    // gain only from about 40 steps a point.
    const long pollsPerPoint = lanesTakePlane(plane) ? 200 : 40;
    // A sparse look first: a picture far from the mark either way is told
    // from a tenth of the samples, so that a cheap one, which all cores scan
    // as one thread does, pays next to nothing for the estimate.
    // The work is the whole picture's: one that fails early has little.
    constexpr int sparseStride = 613;
    constexpr long sparseSamples = (screenPoints + sparseStride - 1) / sparseStride;
    auto clearlyEnough = [&](const Sample& s) { return workOf(s) > 2 * pollsPerPoint * sparseSamples; };
    const long sparseWork = workOf(samplePlane(plane, sparseStride, clearlyEnough));
    if (2 * sparseWork < pollsPerPoint * sparseSamples) return false;
    if (sparseWork > 2 * pollsPerPoint * sparseSamples) return true;
    // Near the mark, the denser sample; it stops as soon as the work is
    // clearly enough.
    constexpr int stride = 61;
    constexpr long samples = (screenPoints + stride - 1) / stride;
    auto enough = [&](const Sample& s) { return workOf(s) > pollsPerPoint * samples; };
    return enough(samplePlane(plane, stride, enough));
}

bool worthLanesAlone(const DerivedPlane& plane) {
    // Where no point runs a sum step, a warm-up escape ends its point: a
    // few warm-up steps a point cost less than the blocks' bookkeeping.
    constexpr int sparseStride = 613;
    constexpr long pollsPerPoint = 40;  // about 8 warm-up steps
    // The lanes themselves tell which points they take. A dozen blocks cost
    // next to nothing: in lanes a few milliseconds at most, the scalar way
    // a few thousandths of the sequential scan.
    constexpr int sampleBlocks = 12;
    if (!lanesTakePlane(plane)) return false;
    Sample sample = samplePlane(plane, sparseStride, [](const Sample&) { return false; });
    if (sample.points == 0 || (!sample.sumStarted && sample.polls < pollsPerPoint * sample.points)) return false;
    try {
        return scalarShareInLanes(plane, sampleBlocks) < 0.5;
    } catch (const std::bad_alloc&) {
        return false;  // no room for a block: the sequential scan needs none
    }
}

unsigned threadsToUse(unsigned threads) { return std::clamp(threads, 1u, usableCores()); }

bool lanesTakePlane(const DerivedPlane& plane) { return lanesFit(firstLaneStep(plane), plane.stepLimit); }

}  // namespace kalmeron
