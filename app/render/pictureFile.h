#pragma once
// The picture written to a file so that no reader ever finds half of one:
// into a temporary file beside the target, given the target's name once
// complete.
#include <cstdint>
#include <string>
#include <vector>

#include "app/render/unfinishedFile.h"

namespace kalmeron {

struct PictureFileResult {
    bool written = false;
    std::string name;   // the file written: the path as given, or the numbered name chosen
    std::string error;  // when not written: why, for a message
};

// Writes `attributes` (frameWidth * frameHeight, 0..15) as an indexed PNG to
// `path`, or to the next free kalmeron-NNNN.png in the current directory when
// `path` is empty; that name is taken only by the whole picture, at the end,
// never replacing a file that appeared meanwhile.
//
// `path` is found as open() finds it, by the kernel, with its protections
// (protected_symlinks): what the shell's `>` would refuse is refused with
// the same reason (a read-only file: "Permission denied"; a loop of links:
// "Too many levels of symbolic links") and left as it was. A regular file
// is replaced whole, keeping its mode, and a link to it stays a link; a
// link to no file yet makes the file it ends at. Anything else (a device, a
// FIFO) is written directly, as `>` would; a FIFO without a reader waits
// for one.
//
// The temporary file is `.kalmeron-XXXXXX` in the target's directory (it
// fits wherever the target's name fits), recorded in `unfinished` while it
// exists. On failure nothing is left behind and an existing target is
// untouched.
PictureFileResult writePictureFile(const std::string& path, const std::vector<uint8_t>& attributes,
                                   UnfinishedFile& unfinished);

}  // namespace kalmeron
