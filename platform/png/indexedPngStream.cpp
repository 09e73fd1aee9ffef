#include "platform/png/indexedPngStream.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstring>

namespace kalmeron {

namespace {

constexpr int paletteSize = 16;

// libpng reports failures by calling this, which must not return: jump back
// to the setjmp of the call under way with the message kept.
[[noreturn]] void failWrite(png_structp png, png_const_charp message) {
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

// Our own output functions, so that a failed write says why.
void writeData(png_structp png, png_bytep data, size_t length) {
    auto* out = static_cast<std::FILE*>(png_get_io_ptr(png));
    if (std::fwrite(data, 1, length, out) != length) png_error(png, std::strerror(errno));
}

void flushData(png_structp png) {
    if (std::fflush(static_cast<std::FILE*>(png_get_io_ptr(png))) != 0) png_error(png, std::strerror(errno));
}

// Between each setjmp below and libpng's longjmp to it there are only
// trivially destructible locals: the jump skips destructors.

bool writeHeader(png_structp png, png_infop info, int width, int height, const png_color* colours,
                 png_text* texts, int textCount) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, colours, paletteSize);
    if (textCount > 0) png_set_text(png, info, texts, textCount);
    png_write_info(png, info);
    // Out at once: an output that takes nothing (a full disk, a closed pipe)
    // is known before the rows are worked for.
    flushData(png);
    return true;
}

bool writePackedRow(png_structp png, const png_byte* row) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_write_row(png, row);
    return true;
}

bool writeEnd(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_write_end(png, info);
    flushData(png);
    return true;
}

}  // namespace

IndexedPngStream::IndexedPngStream(std::FILE* out) : out_(out) {
    png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error_, failWrite, ignoreWarning);
    info_ = png_ ? png_create_info_struct(png_) : nullptr;
    if (!info_) failed("out of memory");
    else png_set_write_fn(png_, out_, writeData, flushData);
}

IndexedPngStream::~IndexedPngStream() {
    png_structp png = png_;
    png_infop info = info_;
    png_destroy_write_struct(&png, &info);
}

bool IndexedPngStream::failed(std::string message) {
    if (!message.empty()) error_ = std::move(message);
    failed_ = true;
    return false;
}

bool IndexedPngStream::begin(int width, int height, const Rgb (&palette)[16], const std::vector<PngText>& texts) {
    if (failed_) return false;
    if (width < 1 || height < 1 || width % 2 != 0) return failed("a picture of " + std::to_string(width) + "x" +
                                                                 std::to_string(height) + " pixels cannot be written");
    width_ = width;
    height_ = height;
    packed_.assign(size_t(width) / 2, 0);
    png_color colours[paletteSize];
    for (int i = 0; i < paletteSize; ++i) colours[i] = {palette[i].r, palette[i].g, palette[i].b};
    std::vector<png_text> chunks(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        chunks[i].compression = PNG_TEXT_COMPRESSION_NONE;
        chunks[i].key = const_cast<char*>(texts[i].keyword.c_str());
        chunks[i].text = const_cast<char*>(texts[i].text.c_str());
        chunks[i].text_length = texts[i].text.size();
    }
    if (!writeHeader(png_, info_, width, height, colours, chunks.data(), int(chunks.size()))) return failed({});
    return true;
}

bool IndexedPngStream::writeRow(const uint8_t* attributes) {
    if (failed_) return false;
    if (rows_ >= height_) return failed("a row past the picture's last");
    // A value above 15 would spill into its neighbour's nibble.
    for (int x = 0; x < width_; ++x)
        if (attributes[x] >= paletteSize)
            return failed("attribute " + std::to_string(attributes[x]) + " at pixel (" + std::to_string(x) + ", " +
                          std::to_string(rows_) + ") is outside the palette");
    // Two pixels a byte, the left one in the high nibble.
    for (int x = 0; x < width_; x += 2) packed_[x / 2] = static_cast<uint8_t>(attributes[x] << 4 | attributes[x + 1]);
    if (!writePackedRow(png_, packed_.data())) return failed({});
    ++rows_;
    return true;
}

bool IndexedPngStream::end() {
    if (failed_) return false;
    if (rows_ != height_) return failed("the picture ended after " + std::to_string(rows_) + " of its " +
                                        std::to_string(height_) + " rows");
    if (!writeEnd(png_, info_)) return failed({});
    return true;
}

}  // namespace kalmeron
