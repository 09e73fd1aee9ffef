/*
 * Builds a PNG's text entries: the scale and the five entries are joined into a command line,
 * which goes out as a keyword and text pair beside the program's name and version.
 */
#include "app/render/pictureTexts.h"

#include "renderer/entry/entryText.h"

namespace kalmeron {

std::string drawingCommand(const Entries& parameters, int scale) {
    std::string line = "kalmeron-render";
    if (scale != 1) line.append(" --scale ").append(std::to_string(scale));
    for (float value : {parameters.firstStep, parameters.x1, parameters.x2, parameters.y1, parameters.y2})
        line.append(" ").append(entryText(value));
    return line;
}

std::vector<PngText> pictureTexts(const Entries& parameters, int scale) {
    return {{"Comment", drawingCommand(parameters, scale)}, {"Software", std::string("kalmeron-render ") + KALMERON_VERSION}};
}

}  // namespace kalmeron
