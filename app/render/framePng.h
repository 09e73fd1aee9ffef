#pragma once
// A movie's frames as numbered PNGs in a folder, frame-00000.png onwards:
// the names, and the pictures read back for an assembly.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/frameBuffer.h"

namespace kalmeron {

// "frame-00042.png": five digits, more for a movie of more frames.
std::string framePngName(int index, int frames);

// The frames in `folder`: how many there are, frame 0 to the last with no
// gap. None with the reason in `error`.
std::optional<int> framesInFolder(const std::string& folder, std::string& error);

// The attributes of an indexed PNG of the 16 colours (any picture that
// kalmeron-render writes); false with the reason in `error` for anything
// else.
struct FramePicture {
    int width = 0, height = 0;
    std::vector<uint8_t> attributes;
};
bool readFramePng(const std::string& path, const Rgb (&palette)[16], FramePicture& picture, std::string& error);

}  // namespace kalmeron
