#pragma once
// A video of 16-colour frames, written as they come: MP4 with H.264
// (libx264) or WebM with VP9 (libvpx), through FFmpeg's libraries. They are
// loaded at the first video, not with the program: they bring dozens of
// libraries along, whose loading every picture would pay for.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/frameBuffer.h"

namespace kalmeron {

enum class VideoKind { mp4, webm };

class VideoWriter {
public:
    // Writes to `out`'s descriptor (seeking in it where it can, for MP4's
    // index at the front of the file's last part), and neither closes it
    // nor flushes it before the end.
    explicit VideoWriter(std::FILE* out);
    ~VideoWriter();
    VideoWriter(const VideoWriter&) = delete;
    VideoWriter& operator=(const VideoWriter&) = delete;

    // Each returns false once anything failed, with the reason in error();
    // begin() fails before any byte is written when the libraries or the
    // encoder are missing.
    bool begin(VideoKind kind, int width, int height, double fps, const Rgb (&palette)[16]);
    // width * height attributes 0..15, row by row.
    bool addFrame(const uint8_t* attributes);
    // The encoder drained and the file's index written, flushed to `out`.
    bool end();

    const std::string& error() const { return error_; }

    struct State;

private:
    std::FILE* out_;
    std::unique_ptr<State> state_;
    std::string error_;
};

}  // namespace kalmeron
