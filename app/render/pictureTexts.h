#pragma once
// What a picture of kalmeron-render says of itself, in its PNG's text
// chunks: the command line that draws it again, and the program.
#include <string>
#include <vector>

#include "app/render/parameterCheck.h"
#include "platform/png/indexedPngStream.h"

namespace kalmeron {

// "kalmeron-render --scale 8 1 2 4 2 4": each number with the fewest digits
// the prompts read back as the same single; no --scale for scale 1.
std::string drawingCommand(const Entries& parameters, int scale);

// Comment: the drawing command; Software: "kalmeron-render 1.0.0".
std::vector<PngText> pictureTexts(const Entries& parameters, int scale);

}  // namespace kalmeron
