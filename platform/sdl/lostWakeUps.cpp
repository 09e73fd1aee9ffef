#include "platform/sdl/lostWakeUps.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace kalmeron {

namespace {

// Xlib keeps one handler a process; this is the one it had before ours.
XErrorHandler earlierHandler = nullptr;

int handleXError(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
    return earlierHandler ? earlierHandler(display, error) : 0;
}

}  // namespace

void ignoreLostWakeUps() {
    XErrorHandler earlier = XSetErrorHandler(handleXError);
    if (earlier != handleXError) earlierHandler = earlier;
}

}  // namespace kalmeron
