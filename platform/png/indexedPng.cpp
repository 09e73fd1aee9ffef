#include "platform/png/indexedPng.h"

namespace kalmeron {

bool writeIndexedPng(std::FILE* out, const uint8_t* attributes, const Rgb (&palette)[16], std::string& error,
                     const std::vector<PngText>& texts) {
    // Checked before a byte is written: a frame that cannot be shown leaves
    // no beginning of a file either.
    for (int i = 0; i < frameWidth * frameHeight; ++i)
        if (attributes[i] >= 16) {
            error = "attribute " + std::to_string(attributes[i]) + " at pixel (" + std::to_string(i % frameWidth) +
                    ", " + std::to_string(i / frameWidth) + ") is outside the palette";
            return false;
        }
    IndexedPngStream png(out);
    bool written = png.begin(frameWidth, frameHeight, palette, texts);
    for (int y = 0; written && y < frameHeight; ++y) written = png.writeRow(attributes + y * frameWidth);
    written = written && png.end();
    if (!written) error = png.error();
    return written;
}

}  // namespace kalmeron
