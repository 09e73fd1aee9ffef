#pragma once
// A run-time error's cause in words a person can act on, for the lines kept
// around the program (the terminal's record, the page): the report on the
// screen names only the error and its address.
#include <string>

#include "failure/runTimeError.h"
#include "renderer/scan/entries.h"
#include "renderer/scan/scanState.h"

namespace kalmeron {

// "the first step was below 0", "the sum overflowed at row 22, column 5",
// ...; empty where the place does not tell one. From the renderer's
// variables as the failure left them: the entries and the scan's position
// (row and column counted from 0 at the top left).
std::string errorCause(const RunTimeError& error, const Entries& entries, const Carried& carried);

}  // namespace kalmeron
