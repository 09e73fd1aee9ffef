#pragma once
// Sees every key press and release before the keyboard queue, as the
// keyboard interrupt would: takes out the break and pause combinations.
#include "console/runTimeState.h"
#include "platform/pcKey.h"

namespace kalmeron {

// Returns true when the stroke is swallowed. Only records; never blocks.
// Runs on whichever thread delivers the stroke, under the platform's lock.
bool keyboardWatcher(RunTimeState& runTime, const KeyStroke& stroke);

}  // namespace kalmeron
