#pragma once
// Start-up, the run, and every way it ends: the report or "*Break*", and
// the termination.
// The endings' family lives apart by layer: the error and the break that
// unwind the program (runTimeError.h), raised on every floor; the endings
// from outside, the close button and the interrupt (platform/runEnding.h),
// which the window and the page send and which see no console; a run-time
// error's cause in words (renderer/errorCause.h), which only the renderer's
// variables tell; the terminal's hand-back (platform/terminal/terminal.h)
// and the record line (app/runRecord.h), the window program's alone.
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
