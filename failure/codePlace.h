#pragma once
#include <cstdint>

namespace kalmeron {

// A place in the program where an operation can fail, as the program names
// it (the renderer's codePlaces.h lists them). The console carries it from
// the failure to the report without reading it; the program alone turns it
// into the reported address.
enum class CodePlace : uint8_t;

}  // namespace kalmeron
