#include "renderer/codeAddress.h"

#include <cstdint>

namespace kalmeron {

namespace {

// The offset just past each place in the renderer's code, which lies in
// program order: the main sequence from 0x0000, the plane and the scan from
// 0x1000, the point from 0x2000, the console's plot from 0x4000. A place
// keeps its offset however its source is edited or moved.
constexpr uint16_t offsetOf(CodePlace place) {
    switch (place) {
    case CodePlace::graphicsMode: return 0x005C;
    case CodePlace::escapeLimit: return 0x106C;
    case CodePlace::xStep: return 0x1084;
    case CodePlace::yStep: return 0x1088;
    case CodePlace::rowRate: return 0x10A8;
    case CodePlace::columnRate: return 0x10C0;
    case CodePlace::nextColumn: return 0x1108;
    case CodePlace::nextRow: return 0x1118;
    case CodePlace::sumLog: return 0x2058;
    case CodePlace::sumDivision: return 0x2060;
    case CodePlace::scaledSum: return 0x2074;
    case CodePlace::sumColour: return 0x2078;
    case CodePlace::warmupFirstStep: return 0x20F4;
    case CodePlace::warmupOrbit: return 0x2110;
    case CodePlace::warmupNextStep: return 0x2130;
    case CodePlace::sumFirstStep: return 0x2154;
    case CodePlace::sumOrbit: return 0x216C;
    case CodePlace::sumTerm: return 0x218C;
    case CodePlace::sumNextStep: return 0x21E4;
    case CodePlace::plot: return 0x403C;
    }
    __builtin_unreachable();  // every place is named above
}

}  // namespace

CodeAddress codeAddress(CodePlace where) {
    // The paragraph at which this run's code was loaded.
    auto base = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(&codeAddress) >> 4);
    return {base, offsetOf(where)};
}

}  // namespace kalmeron
