#ifdef KALMERON_FRAME_TURNS
#include <emscripten.h>

#include "platform/FrameBuffer.h"

namespace kalmeron {

namespace {

// A turn costs a few milliseconds (the stack unwound and rewound, a timer):
// twenty a second keep the picture growing and the break prompt.
constexpr double turnPeriodMs = 50;

}  // namespace

void frameTurn(FrameBuffer& frame) {
    // The clock is a call into the page: read it only every so many points.
    if (++frame.touchesSinceTurn < 512) return;
    frame.touchesSinceTurn = 0;
    double now = emscripten_get_now();
    if (now - frame.lastTurnMs < turnPeriodMs) return;
    // Painted here, since the page's animation frame need not fall in the turn.
    EM_ASM({ kalmeronPage.paintIfChanged(); });
    emscripten_sleep(0);
    frame.lastTurnMs = emscripten_get_now();
}

}  // namespace kalmeron
#endif
