#include "renderer/codeAddress.h"

#include <cstdint>
#include <cstring>
#include <iterator>

namespace kalmeron {

namespace {

// The renderer's code in program order: the main sequence with its scan,
// then the point iteration, then the parameter entry.
constexpr const char* rendererSources[] = {"mainSequence.cpp", "scan.h", "iteratePoint.h", "promptNumber.cpp"};

const char* baseName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

}  // namespace

CodeAddress codeAddress(const CodePlace& where) {
    unsigned index = std::size(rendererSources);
    for (unsigned i = 0; i < std::size(rendererSources); ++i)
        if (std::strcmp(baseName(where.file), rendererSources[i]) == 0) index = i;
    // Four bytes a line, a 4 KiB stretch a source: just past the failing line.
    auto offset = static_cast<uint16_t>(0x0010 + index * 0x1000 + (where.line + 1) * 4);
    // The paragraph at which this run's code was loaded.
    auto base = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(&codeAddress) >> 4);
    return {base, offset};
}

}  // namespace kalmeron
