#include "platform/cores.h"

#include <algorithm>
#include <thread>

#ifndef __EMSCRIPTEN__
#include <sched.h>
#endif

namespace kalmeron {

unsigned usableCores() {
#ifdef __EMSCRIPTEN__
    // The page has no CPU affinity. With threads the browser says how many
    // cores it offers (navigator.hardwareConcurrency); without them there is one.
#ifdef __EMSCRIPTEN_PTHREADS__
    return std::max(1u, std::thread::hardware_concurrency());
#else
    return 1;
#endif
#else
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof cores, &cores) == 0) return std::max(1, CPU_COUNT(&cores));
    return std::max(1u, std::thread::hardware_concurrency());
#endif
}

}  // namespace kalmeron
