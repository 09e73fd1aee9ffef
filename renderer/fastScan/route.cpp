/*
 * Tries sharing first, then the lanes, then falls back to the reference scan, carrying the reason
 * sharing was refused into the explanation of whichever single-thread route is taken.
 */
#include "renderer/fastScan/route.h"

#include "renderer/fastScan/routeChoice.h"

namespace kalmeron {

RouteChoice chooseRoute(const DerivedPlane& plane, unsigned threads) {
    // Clamped before any test, so a request for 0 threads, or for 8 where one core is usable,
    // becomes 1 and skips the sampling in worthSharing.
    threads = threadsToUse(threads);
    std::string notShared;
    if (threads == 1)
        notShared = "one thread";
    else if (!workersCanShare(plane, threads))
        notShared = "a first step below 0 or above 32767 (its first point fails)";
    else if (worthSharing(plane))
        return {Route::workers, threads, "work enough a point to share"};
    else
        notShared = "too few steps a point to gain from sharing";
    // worthLanesAlone would refuse such a plane too; testing it here gives the report the exact
    // reason.
    if (!lanesTakePlane(plane))
        return {Route::reference, 1, notShared + "; the lanes take no first step outside 0 to 256"};
    if (worthLanesAlone(plane)) return {Route::lanes, 1, notShared + "; the lanes take most of its points"};
    return {Route::reference, 1, notShared + "; the lanes would leave most of its points, or it has little work"};
}

const char* routeName(Route route) {
    switch (route) {
    case Route::reference: return "reference";
    case Route::lanes: return "lanes";
    case Route::workers: return "workers";
    }
    // Reached only by a value that is no enumerator.
    return "?";
}

std::string routeReport(const RouteChoice& choice) {
    std::string threads = std::to_string(choice.threads) + (choice.threads == 1 ? " thread" : " threads");
    return std::string(routeName(choice.route)) + " on " + threads + ": " + choice.why;
}

}  // namespace kalmeron
