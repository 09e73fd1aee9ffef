#pragma once
// The renderer's statements that can fail, each named once. A failure
// reports its statement's address (codeAddress.cpp), so a name stands for
// the statement whatever file or line it is written on. Two operations of
// one statement (a subscript and the step that uses it) share its place.
#include "failure/codePlace.h"

namespace kalmeron {

enum class CodePlace : uint8_t {
    // The main sequence.
    graphicsMode,  // the 640x480 graphics screen
    // The plane.
    escapeLimit,
    xStep,
    yStep,
    // The scan.
    rowRate,
    columnRate,
    nextColumn,
    nextRow,
    // The point's sum steps, shared with the parallel scan's replay.
    sumLog,
    sumDivision,
    scaledSum,
    sumColour,
    // The point's warm-up loop, then its sum loop.
    warmupFirstStep,
    warmupOrbit,
    warmupNextStep,
    sumFirstStep,
    sumOrbit,
    sumTerm,
    sumNextStep,
    // The console's plot of a point.
    plot,
};

}  // namespace kalmeron
