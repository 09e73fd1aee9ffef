#pragma once
// Print Screen: the 640x480 screen saved as the next free kalmeron-NNNN.png.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/frameBuffer.h"
#include "platform/png/indexedPngStream.h"

namespace kalmeron {

// How the program writes an entry so that its prompts read back the same
// single: the program's own reading of numbers, which the platform does
// not know.
using EntryText = std::string (*)(float value);

// What a screen's picture says of itself: Software, the program; and once
// the five entries are in, Comment, the command line that draws the picture
// again ("kalmeron 1 2 4 2 4"), each entry as `entryText` writes it.
std::vector<PngText> screenTexts(const std::vector<float>& entries, EntryText entryText);

// Writes `attributes` (frameWidth * frameHeight values, 0..15) as an indexed
// PNG with `texts` into the directory `directoryFd` (AT_FDCWD: the current
// one) under the first name from kalmeron-0001.png on that does not exist
// yet; an existing file is never touched. Returns the name, or nullopt when
// nothing could be written there (no incomplete file is left behind).
std::optional<std::string> saveScreenFile(int directoryFd, const uint8_t* attributes, const Rgb (&palette)[16],
                                          const std::vector<PngText>& texts = {});

}  // namespace kalmeron
