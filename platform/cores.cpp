#include "platform/cores.h"

#include <algorithm>
#include <fstream>
#include <string>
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

unsigned idleCoresOf(unsigned machineCores, unsigned usable, unsigned runnable) {
    const unsigned others = runnable > 0 ? runnable - 1 : 0;
    const unsigned idle = machineCores > others ? machineCores - others : 1;
    return std::clamp(idle, 1u, std::max(1u, usable));
}

unsigned idleCores() {
#ifdef __EMSCRIPTEN__
    return usableCores();  // the page sees no other process
#else
    unsigned runnable = 0;
    std::ifstream stat("/proc/stat");
    for (std::string key; stat >> key;) {
        if (key == "procs_running") {
            stat >> runnable;
            break;
        }
        stat.ignore(1 << 20, '\n');
    }
    return idleCoresOf(std::max(1u, std::thread::hardware_concurrency()), usableCores(), runnable);
#endif
}

}  // namespace kalmeron
