#include "platform/web/frameTurn.h"

#include <emscripten.h>

namespace kalmeron {

// The threaded page's program has a thread of its own and takes no turns.
#ifndef __EMSCRIPTEN_PTHREADS__
namespace {

// A turn costs a few milliseconds (the stack unwound and rewound, a timer):
// twenty a second keep the picture growing and the break prompt.
constexpr double turnPeriodMs = 50;

}  // namespace

void frameTurn(void* turns) {
    FrameTurns& counted = *static_cast<FrameTurns*>(turns);
    // The clock is a call into the page: read it only every so many points.
    if (++counted.touchesSinceTurn < 512) return;
    counted.touchesSinceTurn = 0;
    double now = emscripten_get_now();
    if (now - counted.lastTurnMs < turnPeriodMs) return;
    // Painted here, since the page's animation frame need not fall in the turn.
    EM_ASM({ kalmeronPage.paintIfChanged(); });
    emscripten_sleep(0);
    counted.lastTurnMs = emscripten_get_now();
}
#endif

}  // namespace kalmeron
