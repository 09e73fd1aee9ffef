#include "platform/cores.h"

#include <algorithm>
#include <thread>

namespace kalmeron {

// The page has no CPU affinity. With threads the browser says how many cores
// it offers (navigator.hardwareConcurrency); without them there is one.
unsigned usableCores() {
#ifdef __EMSCRIPTEN_PTHREADS__
    return std::max(1u, std::thread::hardware_concurrency());
#else
    return 1;
#endif
}

}  // namespace kalmeron
