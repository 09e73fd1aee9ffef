#pragma once
// The reference scan's picture of a poster's screen, to hold the tool's
// pictures and rows to.
#include <cstdint>
#include <optional>
#include <vector>

#include "app/render/parameterCheck.h"
#include "console/colourAttribute.h"
#include "console/runTimeError.h"
#include "renderer/scan/scan.h"

namespace kalmeron {

// The reference scan's picture on a screen `scale` times wider and higher:
// the final colour of every point of the grid (-1: never plotted) and, of
// the visible ones, the attributes; the failure the scan ended in.
struct ReferencePicture {
    int width, height, columns;
    std::vector<int16_t> finalColours;  // the whole grid, row by row
    std::vector<uint8_t> attributes;    // width * height
    std::optional<RunTimeError> failure;
};

inline ReferencePicture referencePicture(const Entries& p, int scale) {
    const DerivedPlane plane = planeOf(p, scale);
    Carried r{};
    ScanGrid grid = scanGridOf(plane);
    ReferencePicture picture{plane.screenWidth, plane.screenHeight, grid.columns, {}, {}, {}};
    picture.finalColours.assign(grid.points(), -1);
    struct LastColour {
        ReferencePicture& picture;
        void poll() {}
        void plot(int16_t x, int16_t y, int16_t colour) { picture.finalColours[y * picture.columns + x] = colour; }
    } env{picture};
    try {
        scanPlane(plane, r, env);
    } catch (const RunTimeError& error) {
        picture.failure = error;
    }
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            int16_t colour = picture.finalColours[y * picture.columns + x];
            picture.attributes.push_back(colour < 0 ? 0 : colourAttribute(colour));
        }
    return picture;
}

}  // namespace kalmeron
