#pragma once
// How a run ends: a failing operation raises a numbered error, the break key
// a break; both unwind the program thread to its top, where the report is
// written and the termination runs.
#include <cstdint>

#include "failure/runTimeError.h"

namespace kalmeron {

// The failing position as the report writes it: the paragraph at which the
// program's code was loaded and the offset in it just past the failure.
// Only the program knows how its code is laid out: it hands the console the
// function that turns a place into an address.
struct CodeAddress {
    uint16_t base;
    uint16_t offset;
};
using CodeAddressOf = CodeAddress (*)(CodePlace where);

struct BreakRequest {};

[[noreturn]] void reportBreak();

const char* errorMessage(uint16_t code);

}  // namespace kalmeron
