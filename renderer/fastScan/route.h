#pragma once
// The way a scan goes, as a value: chosen once from the plane and the
// threads asked for (chooseRoute), or named outright (tests, benchmarks),
// and taken by the one scan entry (parallelScan.h). Every way gives the
// same picture, the same carried state and the same failure.
#include <cstdint>
#include <string>

#include "renderer/scan/plane.h"

namespace kalmeron {

enum class Route : uint8_t {
    reference,  // the reference scan, on the environment itself
    lanes,      // the block scan through the lanes, on the calling thread alone
    workers,    // the block scan on workers, the calling thread settling
};

struct RouteChoice {
    Route route;
    unsigned threads;  // the threads it runs on, the caller's included
    std::string why;   // in a few words, for a person
};

// The route for the plane on up to `threads` threads: on the workers where
// they can share it and it is worth sharing; else through the lanes on the
// calling thread where they take the plane and beat the reference scan;
// otherwise the reference scan.
RouteChoice chooseRoute(const DerivedPlane& plane, unsigned threads);

// "reference", "lanes", "workers".
const char* routeName(Route route);

// "workers on 8 threads: ...", as kalmeron-render --verbose reports it.
std::string routeReport(const RouteChoice& choice);

}  // namespace kalmeron
