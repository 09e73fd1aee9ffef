#ifdef KALMERON_FRAME_TURNS
#include <emscripten.h>

#include "platform/FrameBuffer.h"

void frameTurn(FrameBuffer& frame) {
    // The clock is a call into the page: read it only every so many points.
    if (++frame.touchesSinceTurn < 512) return;
    frame.touchesSinceTurn = 0;
    double now = emscripten_get_now();
    if (now - frame.lastTurnMs < 16) return;
    emscripten_sleep(0);
    frame.lastTurnMs = emscripten_get_now();
}
#endif
