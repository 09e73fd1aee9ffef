#include "platform/web/frameTurn.h"

#include <emscripten.h>

namespace kalmeron {

// The threaded page's program has a thread of its own and takes no turns.
#ifndef __EMSCRIPTEN_PTHREADS__
namespace {

// A turn costs a millisecond or so (the stack unwound and rewound, the
// page's tasks): twenty a second keep the picture growing and the break prompt.
constexpr double turnPeriodMs = 50;

// The page's turn: whatever it has waiting (keys, painting) runs, then the
// program goes on. A message, not a timer: a browser holds a timer set from
// a timer's task back 4 ms, and the turns follow each other so. The program
// resumes as a user callback, as from emscripten_sleep: should it return
// from main in that stretch (a run ended during the scan), the runtime then
// exits; resumed from a promise (EM_ASYNC_JS) it would return to nobody,
// and the page would never hear of the exit.
EM_JS(void, givePageTurn, (), {
    Asyncify.handleSleep((resume) => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => callUserCallback(resume);
        channel.port2.postMessage(0);
    });
});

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
    givePageTurn();
    counted.lastTurnMs = emscripten_get_now();
}
#endif

}  // namespace kalmeron
