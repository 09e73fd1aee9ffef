#pragma once
// The program's reads of the keyboard queue. Waits block on the queue
// instead of spinning; what the program sees is the same as a polling loop.
#include <optional>

#include "console/console.h"

namespace kalmeron {

// The oldest waiting key, removed from the queue; never waits.
std::optional<PcKey> pollKey(Console& console);
// Calls pollKey until a key comes; no poll runs inside, so a break waits.
void waitForKey(Console& console);
// Sleeps until the watcher records something for linePoll.
void idle(Console& console);
// The line entry's wait: returns once a key is queued or an event is pending.
void waitForKeyOrEvent(Console& console);

}  // namespace kalmeron
