#pragma once
// An animated GIF of 16-colour frames, written as they come: the palette
// once for the whole movie, each frame whole and lossless, shown for its
// share of the frame rate and the movie looping for ever.
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/frameBuffer.h"

struct GifFileType;

namespace kalmeron {

class GifWriter {
public:
    // Writes to `out`, which it neither closes nor flushes before the end.
    explicit GifWriter(std::FILE* out);
    ~GifWriter();
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    // Each returns false once anything failed, with the reason in error().
    bool begin(int width, int height, double fps, const Rgb (&palette)[16]);
    // width * height attributes 0..15, row by row.
    bool addFrame(const uint8_t* attributes);
    // The file's trailer, flushed to `out`.
    bool end();

    const std::string& error() const { return error_; }

private:
    bool failed(int gifError);
    static int output(GifFileType* gif, const unsigned char* bytes, int length);

    std::FILE* out_;
    GifFileType* gif_ = nullptr;
    int width_ = 0, height_ = 0;
    double fps_ = 0;
    long frames_ = 0;
    int writeErrno_ = 0;  // the stream's failure, if that is what stopped giflib
    std::string error_;
};

// The hundredths of a second that frame `index` shows for: the frames'
// ends land on whole hundredths nearest their times, so that the movie
// keeps its length at any rate.
int gifDelay(long index, double fps);

}  // namespace kalmeron
