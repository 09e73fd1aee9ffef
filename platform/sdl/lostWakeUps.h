#pragma once

namespace kalmeron {

// SDL wakes its event wait from other threads by sending an event to the
// window over an X connection of its own. The X server may take that event
// after the main connection has destroyed the window: a BadWindow error,
// whose default handling ends the process. Such an event woke nobody and is
// lost harmlessly; every other X error goes to the handler installed before.

// On the main thread, before SDL_Init: SDL chains to the handler it finds
// and restores it before closing its connections, where such an error is
// read at the latest.
void ignoreLostWakeUps();

}  // namespace kalmeron
