#pragma once
// Where the renderer's code lies, as a run-time error's report gives it:
// the paragraph at which the code was loaded, and the offset just past a
// failing place, the renderer's sources laid out in program order.
#include "console/CodePlace.h"
#include "console/runTimeError.h"

namespace kalmeron {

CodeAddress codeAddress(const CodePlace& where);

}  // namespace kalmeron
