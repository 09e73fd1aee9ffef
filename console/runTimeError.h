#pragma once
// How a run ends: a failing operation raises a numbered error, the break key
// a break; both unwind the program thread to its top, where the report is
// written and the termination runs.
#include <cstdint>
#include "console/codePlace.h"

namespace kalmeron {

namespace errorNumber {
constexpr uint16_t illegalFunctionCall = 5;
constexpr uint16_t overflow = 6;
constexpr uint16_t subscriptOutOfRange = 9;
constexpr uint16_t divisionByZero = 11;
constexpr uint16_t typeMismatch = 13;
}  // namespace errorNumber

struct RunTimeError {
    uint16_t code;
    CodePlace where;  // the failing place, as the program names it
};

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

// The failing place is the one the failing statement names.
[[noreturn]] void raiseError(uint16_t code, CodePlace where);
[[noreturn]] void reportBreak();

const char* errorMessage(uint16_t code);

}  // namespace kalmeron
