#pragma once
// The console's side of the keyboard: the watcher that sees every stroke
// before the keyboard queue, and the program's reads of that queue. Waits
// block on the queue instead of spinning; what the program sees is the same
// as a polling loop.
#include <optional>

#include "console/console.h"
#include "console/runTimeState.h"
#include "platform/pcKey.h"

namespace kalmeron {

// Sees every key press and release before the keyboard queue, as the
// keyboard interrupt would: takes out the break and pause combinations.
// Returns true when the stroke is swallowed. Only records; never blocks.
// Runs on whichever thread delivers the stroke, under the platform's lock.
bool keyboardWatcher(RunTimeState& runTime, const KeyStroke& stroke);

// The oldest waiting key, removed from the queue; never waits.
std::optional<PcKey> pollKey(Console& console);
// Calls pollKey until a key comes; no poll runs inside, so a break waits.
void waitForKey(Console& console);
// Sleeps until the watcher records something for linePoll.
void idle(Console& console);
// The line entry's wait: returns once a key is queued or an event is pending.
void waitForKeyOrEvent(Console& console);

}  // namespace kalmeron
