#pragma once
// The renderer's variables for a whole run, all zero at start: the entries
// as typed, the plane derived from them once, and what the scan carries.
// The program has one set for the run, held by its caller (runProcess),
// which may watch them while it draws and read them after it ends.
#include "renderer/scan/entries.h"
#include "renderer/scan/plane.h"
#include "renderer/scan/scanState.h"

namespace kalmeron {

struct RendererVariables {
    Entries entries{};
    DerivedPlane plane{};  // once the entries are in: then only read
    Carried carried{};
};

}  // namespace kalmeron
