#pragma once
// Print Screen: the 640x480 screen saved as the next free kalmeron-NNNN.png.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/frameBuffer.h"

namespace kalmeron {

// Writes `attributes` (frameWidth * frameHeight values, 0..15) as an indexed
// PNG into the directory `directoryFd` (AT_FDCWD: the current one) under the
// first name from kalmeron-0001.png on that does not exist yet; an existing
// file is never touched. Returns the name, or nullopt when nothing could be
// written there (no incomplete file is left behind).
std::optional<std::string> saveScreenFile(int directoryFd, const uint8_t* attributes, const Rgb (&palette)[16]);

}  // namespace kalmeron
