#pragma once
// The renderer's operations on the console it runs on.
#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"
#include "renderer/entry/parameterEntries.h"
#include "renderer/rendererVariables.h"

namespace kalmeron {

// The main sequence: from the first clear to the endless idle; the scan
// runs on `scanThreads` threads.
[[noreturn]] void mainSequence(RendererVariables& v, Console& console, unsigned scanThreads);

}  // namespace kalmeron
