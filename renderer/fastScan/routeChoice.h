#pragma once
// Which way a scan goes: on the workers, through the lanes on the calling
// thread alone, or the reference scan; from the threads asked for and a
// cheap look at the plane. Every way gives the same picture.
#include "renderer/scan/plane.h"

namespace kalmeron {

// The threads a scan of `threads` keeps: no more than the cores this process
// may run on (more would only wait for them, each with its share of the
// ring), and at least 1.
unsigned threadsToUse(unsigned threads);
// Whether workers can share the scan: more than one thread, and a first
// step from 0 up (below 0 the first point fails; nothing to share).
bool workersCanShare(const DerivedPlane& plane, unsigned threads);
// Whether the picture has work enough to gain from sharing, from a cheap
// estimate: a picture of few steps a point is done sooner on one thread.
bool worthSharing(const DerivedPlane& plane);

// Whether the SIMD lanes take the plane's points: a first step from 0 up to
// stepLimit, and a stepLimit that is a power of two.
bool lanesTakePlane(const DerivedPlane& plane);
// Whether the lanes on the calling thread alone beat the sequential scan
// there: whether they take most of the points of a few blocks spread over
// the picture. A point they leave goes the scalar way with the blocks'
// bookkeeping besides, slower than in the sequential scan. Even a cheap
// picture gains when the lanes take it.
bool worthLanesAlone(const DerivedPlane& plane);

}  // namespace kalmeron
