// The functions the page's script calls, on the browser's main thread.
#include <emscripten.h>

#include "platform/web/webPlatform.h"

namespace kalmeron {

namespace {

// Modifier bits as the page packs them.
enum : unsigned {
    leftShift = 1, rightShift = 2, leftCtrl = 4, rightCtrl = 8, leftAlt = 16, rightAlt = 32,
    altGraph = 64, numLock = 128, capsLock = 256,
};

// The instance stops for good, in whatever state its program is: the
// threaded one's workers (the program's thread among them) are terminated;
// the one-thread program, suspended whenever the page runs, is never
// resumed (the runtime drops every wake-up once aborted). Nothing of the
// program runs after it, not even its exit: the page lets go of the instance.
EM_JS(void, stopInstance, (), {
    if (typeof PThread !== 'undefined') PThread.terminateAllThreads();
    ABORT = true;
});

}  // namespace

extern "C" {

// Returns 0, or 1 + the window command the key is.
EMSCRIPTEN_KEEPALIVE int webKey(WebPlatform* platform, int release, const char* code, const char* key, unsigned held) {
    DomKey dom;
    dom.release = release != 0;
    dom.code = code;
    dom.key = key;
    dom.leftShift = held & leftShift;
    dom.rightShift = held & rightShift;
    dom.leftCtrl = held & leftCtrl;
    dom.rightCtrl = held & rightCtrl;
    dom.leftAlt = held & leftAlt;
    dom.rightAlt = held & rightAlt;
    dom.altGraph = held & altGraph;
    dom.numLock = held & numLock;
    dom.capsLock = held & capsLock;
    std::optional<WindowCommand> command = platform->takeKey(dom);
    return command ? 1 + int(*command) : 0;
}

EMSCRIPTEN_KEEPALIVE void webBreak(WebPlatform* platform) { platform->takeBreakButton(); }

EMSCRIPTEN_KEEPALIVE void webSaveScreen(WebPlatform* platform) { platform->saveScreen(); }

EMSCRIPTEN_KEEPALIVE void webEndRun(WebPlatform* platform) { platform->endRun(); }

// For a run that did not end when asked (webEndRun): from a task of its
// own, never from within a call of the program's.
EMSCRIPTEN_KEEPALIVE void webStopInstance() { stopInstance(); }

}

}  // namespace kalmeron
