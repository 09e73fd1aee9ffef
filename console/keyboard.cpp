/*
 * Takes keys from the platform's queue and sleeps on that same queue, which the keyboard watcher
 * also wakes for its events.
 */
#include "console/keyboard.h"

namespace kalmeron {

std::optional<PcKey> pollKey(Console& console) { return console.platform.keyQueue().pop(); }

// The stop condition is constantly false, so a pending event does not end this wait.
void waitForKey(Console& console) {
    while (!pollKey(console)) console.platform.keyQueue().waitForKeyOr([] { return false; });
}

void idle(Console& console) {
    RunTimeState& rt = console.runTime;
    // The acquire pairs with the watcher's release store, making the flag set before it visible.
    console.platform.keyQueue().waitUntil([&] { return rt.eventPending.load(std::memory_order_acquire); });
}

void waitForKeyOrEvent(Console& console) {
    RunTimeState& rt = console.runTime;
    console.platform.keyQueue().waitForKeyOr([&] { return rt.eventPending.load(std::memory_order_acquire); });
}

}  // namespace kalmeron
