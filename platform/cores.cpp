#include "platform/cores.h"

#include <algorithm>
#include <sched.h>
#include <thread>

namespace kalmeron {

unsigned usableCores() {
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof cores, &cores) == 0) return std::max(1, CPU_COUNT(&cores));
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace kalmeron
