#pragma once
// How a run ends: a failing operation raises a numbered error, the break key
// a break; both unwind the program thread to its top, where the report is
// written and the termination runs.
#include <cstdint>
#include "console/CodePlace.h"

namespace errorNumber {
constexpr uint16_t illegalFunctionCall = 5;
constexpr uint16_t overflow = 6;
constexpr uint16_t subscriptOutOfRange = 9;
constexpr uint16_t divisionByZero = 11;
constexpr uint16_t typeMismatch = 13;
}  // namespace errorNumber

struct RunTimeError {
    uint16_t code;
    uint16_t offset;  // position in the renderer's code just past the failure
};

struct BreakRequest {};

// The failing position's offset is taken from the call site in the renderer.
[[noreturn]] void raiseError(uint16_t code, CodePlace where = CodePlace::current());
[[noreturn]] void reportBreak();

uint16_t codeOffset(const CodePlace& where);
uint16_t codeBase();
const char* errorMessage(uint16_t code);
