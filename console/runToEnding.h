#pragma once
// Start-up, the run, and every way it ends: the report or "*Break*", and
// the termination.
#include <functional>
#include <string>

#include "console/console.h"
#include "console/runTimeError.h"

namespace kalmeron {

// Runs `body` (which never returns normally) on this thread and returns
// once the termination has run. A run-time error's place is reported at the
// address `addressOf` gives it.
void runToEnding(Console& console, const std::function<void()>& body, CodeAddressOf addressOf);

// The report line of a run-time error, from its leading CR LF to its last.
std::string errorReport(uint16_t code, CodeAddress address);

}  // namespace kalmeron
