#include "console/runTimeError.h"

#include <cstdint>
#include <cstring>
#include <iterator>

namespace {

// The renderer's code in program order: the main sequence with its scan,
// then the point iteration, then the parameter entry.
constexpr const char* rendererSources[] = {"mainProgram.cpp", "scan.h", "iteratePoint.h", "promptNumber.cpp"};

const char* baseName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

}  // namespace

uint16_t codeOffset(const CodePlace& where) {
    unsigned index = std::size(rendererSources);
    for (unsigned i = 0; i < std::size(rendererSources); ++i)
        if (std::strcmp(baseName(where.file), rendererSources[i]) == 0) index = i;
    // Four bytes a line, a 4 KiB stretch a source: just past the failing line.
    return static_cast<uint16_t>(0x0010 + index * 0x1000 + (where.line + 1) * 4);
}

uint16_t codeBase() {
    // The paragraph at which this run's code was loaded.
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(&codeOffset) >> 4);
}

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

void raiseError(uint16_t code, CodePlace where) { throw RunTimeError{code, codeOffset(where)}; }

void reportBreak() { throw BreakRequest{}; }
