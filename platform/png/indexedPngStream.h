#pragma once
// An indexed PNG written a row at a time as the rows come, so that a
// picture of any size needs no more memory than a row: four bits a pixel,
// a 16-entry palette, and text chunks that say where the picture comes from.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/frameBuffer.h"

struct png_struct_def;
struct png_info_def;

namespace kalmeron {

// A tEXt chunk: a Latin-1 keyword of 1 to 79 characters and its text.
struct PngText {
    std::string keyword, text;
};

class IndexedPngStream {
public:
    // Writes to `out`, which it neither flushes before the end nor closes.
    explicit IndexedPngStream(std::FILE* out);
    ~IndexedPngStream();
    IndexedPngStream(const IndexedPngStream&) = delete;
    IndexedPngStream& operator=(const IndexedPngStream&) = delete;

    // The header, the palette and the texts. Each call returns false once
    // anything failed, with the reason in error(); what reached `out` is
    // then incomplete and nothing more is written.
    bool begin(int width, int height, const Rgb (&palette)[16], const std::vector<PngText>& texts = {});
    // The next row from the top: `width` attributes, each 0..15.
    bool writeRow(const uint8_t* attributes);
    // After the last row: the end of the file, flushed to `out`'s descriptor.
    bool end();

    const std::string& error() const { return error_; }
    int rowsWritten() const { return rows_; }

private:
    bool failed(std::string message);

    std::FILE* out_;
    png_struct_def* png_ = nullptr;
    png_info_def* info_ = nullptr;
    std::string error_;
    std::vector<uint8_t> packed_;  // one row, two pixels a byte
    int width_ = 0, height_ = 0, rows_ = 0;
    bool failed_ = false;
};

}  // namespace kalmeron
