#pragma once
// The picture written to a file so that no reader ever finds half of one:
// into a temporary file beside the target, given the target's name once
// complete.
#include <cstdio>
#include <string>

#include "app/render/unfinishedFile.h"

namespace kalmeron {

// Opened before the picture is drawn, so that a picture of any size goes
// out row by row as it is settled, and a target that cannot be written is
// known before the work begins.
//
// The target is found as open() finds it, by the kernel, with its
// protections (protected_symlinks): what the shell's `>` would refuse is
// refused with the same reason (a read-only file: "Permission denied"; a
// loop of links: "Too many levels of symbolic links") and left as it was. A
// regular file is replaced whole, keeping its mode, and a link to it stays
// a link; a link to no file yet makes the file it ends at. Anything else (a
// device, a FIFO) is written directly, as `>` would; a FIFO without a
// reader waits for one.
//
// The temporary file is `.kalmeron-XXXXXX` in the target's directory (it
// fits wherever the target's name fits), recorded in `unfinished` while it
// exists. Unless finished, nothing is left behind and an existing target
// is untouched.
class PictureFile {
public:
    explicit PictureFile(UnfinishedFile& unfinished);
    ~PictureFile();  // without finish(): the temporary file goes again
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;

    // `path`, or the next free kalmeron-NNNN.png in the current directory
    // when `path` is empty. False with the reason in `error`.
    bool open(const std::string& path, std::string& error);
    // Where the picture goes once open.
    std::FILE* stream() const { return out_; }
    // The picture in stream() is whole: it reaches the disk and takes its
    // name (for an empty path, the first free number now, returned in
    // `claimed`: never a file that appeared meanwhile). False with the
    // reason in `error`, nothing left behind.
    bool finish(std::string& claimed, std::string& error);

    struct Place;  // the target's directory, name and mode

private:
    bool openNamed(const std::string& path, std::string& error);
    bool openInPlace(Place& place, std::string& error);
    bool openStream(int fd, std::string& error);

    UnfinishedFile& unfinished_;
    std::FILE* out_ = nullptr;
    bool temporary_ = false;  // out_ is the recorded temporary file in directory_
    int directory_ = -1;
    std::string finalName_;   // in directory_; empty: the next free number
};

}  // namespace kalmeron
