#include "renderer/errorCause.h"

#include "renderer/scan/codePlaces.h"

namespace kalmeron {

namespace {

std::string at(const Carried& r) {
    return " at row " + std::to_string(r.row) + ", column " + std::to_string(r.column);
}

std::string overflowCause(CodePlace where, const Entries& entries, const Carried& r) {
    switch (where) {
    // The first step is rounded to an integer there, before anything else.
    case CodePlace::warmupFirstStep:
    case CodePlace::sumFirstStep:
        return entries.firstStep > 0 ? "the first step was over 32767" : "the first step was below -32768";
    case CodePlace::rowRate: return "the plane's value overflowed at row " + std::to_string(r.row);
    case CodePlace::columnRate: return "the plane's value overflowed at column " + std::to_string(r.column);
    case CodePlace::warmupOrbit:
    case CodePlace::sumOrbit: return "the orbit overflowed" + at(r);
    case CodePlace::sumTerm: return "the term overflowed" + at(r);
    case CodePlace::sumLog:
    case CodePlace::sumDivision:
    case CodePlace::scaledSum:
    case CodePlace::sumColour: return "the sum overflowed" + at(r);
    default: return {};
    }
}

}  // namespace

std::string errorCause(const RunTimeError& error, const Entries& entries, const Carried& carried) {
    switch (error.code) {
    // The rates' subscript is the step's parity: out of range only for a
    // step below 0, and the steps count up from the first.
    case errorNumber::subscriptOutOfRange: return "the first step was below 0";
    case errorNumber::overflow: return overflowCause(error.where, entries, carried);
    case errorNumber::illegalFunctionCall:
        return error.where == CodePlace::graphicsMode ? "no graphics screen could be opened" : std::string();
    default: return {};
    }
}

}  // namespace kalmeron
