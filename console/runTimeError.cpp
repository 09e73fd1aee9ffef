/*
 * Looks up the words for an error number, with one fallback text for numbers that have no case,
 * and starts a break by throwing BreakRequest, which runToEnding catches.
 */
#include "console/runTimeError.h"

namespace kalmeron {

const char* errorMessage(uint16_t code) {
    switch (code) {
    case errorNumber::illegalFunctionCall: return "Illegal function call";
    case errorNumber::overflow: return "Overflow";
    case errorNumber::subscriptOutOfRange: return "Subscript out of range";
    case errorNumber::divisionByZero: return "Division by zero";
    case errorNumber::typeMismatch: return "Type mismatch";
    default: return "Unprintable error";
    }
}

void reportBreak() { throw BreakRequest{}; }

}  // namespace kalmeron
