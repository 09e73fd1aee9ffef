#pragma once
// A 640x480 frame of colour attributes written as an indexed PNG: four bits
// a pixel and a 16-entry palette, so the file holds the attributes
// themselves and any viewer shows the screen's colours.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/frameBuffer.h"
#include "platform/png/indexedPngStream.h"

namespace kalmeron {

// `attributes` holds frameWidth * frameHeight values, row by row from the
// top, each 0..15; `texts` go into the file before the pixels. On failure
// returns false with the reason in `error`; what was already written to
// `out` is then incomplete (nothing, for an attribute outside the palette).
// Does not close `out`.
bool writeIndexedPng(std::FILE* out, const uint8_t* attributes, const Rgb (&palette)[16], std::string& error,
                     const std::vector<PngText>& texts = {});

}  // namespace kalmeron
