#pragma once
// A numbered run-time error, raised where an operation fails: the bottom of
// the house, below the arithmetic that raises it and the console that
// reports it. It unwinds the program thread to its top (console/runToEnding.h).
#include <cstdint>

#include "failure/codePlace.h"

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

// The failing place is the one the failing statement names. Out of line
// and cold, as a source of its own would have it: the checks that call it
// stay small in the hot loops.
[[noreturn, gnu::cold, gnu::noinline]] inline void raiseError(uint16_t code, CodePlace where) {
    throw RunTimeError{code, where};
}

}  // namespace kalmeron
