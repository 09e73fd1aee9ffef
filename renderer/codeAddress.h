#pragma once
// Where the renderer's code lies, as a run-time error's report gives it:
// the paragraph at which the code was loaded, and the offset just past a
// failing place.
#include "console/runTimeError.h"
#include "renderer/scan/codePlaces.h"

namespace kalmeron {

CodeAddress codeAddress(CodePlace where);

}  // namespace kalmeron
