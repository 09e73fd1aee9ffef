#pragma once
// The picture written to a file so that no reader ever finds half of one:
// into a temporary file beside the target, renamed over it once complete.
#include <cstdint>
#include <string>
#include <vector>

namespace kalmeron {

struct PictureFileResult {
    bool written = false;
    std::string name;   // the file written: the path as given, or the numbered name chosen
    std::string error;  // when not written: why, for a message
};

// Writes `attributes` (frameWidth * frameHeight, 0..15) as an indexed PNG to
// `path`, or to the next free kalmeron-NNNN.png in the current directory when
// `path` is empty. A symbolic link is written through: the file it ends at is
// replaced, the link stays. A target that exists and is no regular file (a
// device, a pipe) is written directly. On failure, or when SIGINT, SIGTERM or
// SIGHUP comes during the write, nothing is left behind and an existing
// target is untouched; the signal then takes its course.
PictureFileResult writePictureFile(const std::string& path, const std::vector<uint8_t>& attributes);

}  // namespace kalmeron
