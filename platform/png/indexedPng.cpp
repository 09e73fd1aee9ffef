#include "platform/png/indexedPng.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <vector>

namespace kalmeron {

namespace {

constexpr int paletteSize = 16;
constexpr int packedRowBytes = frameWidth / 2;

// libpng reports failures by calling this, which must not return: jump back
// to the setjmp in writeRows with the message kept.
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

// Two pixels a byte, the left one in the high nibble.
std::vector<png_byte> packFrame(const uint8_t* attributes) {
    std::vector<png_byte> packed(packedRowBytes * frameHeight);
    for (int i = 0; i < frameWidth * frameHeight; i += 2)
        packed[i / 2] = static_cast<png_byte>(attributes[i] << 4 | attributes[i + 1]);
    return packed;
}

// Only trivially destructible locals here: a longjmp back to the setjmp
// skips destructors.
bool writeRows(png_structp png, png_infop info, std::FILE* out, const png_byte* packed, const Rgb (&palette)[16]) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, out, writeData, flushData);
    png_set_IHDR(png, info, frameWidth, frameHeight, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colours[paletteSize];
    for (int i = 0; i < paletteSize; ++i) colours[i] = {palette[i].r, palette[i].g, palette[i].b};
    png_set_PLTE(png, info, colours, paletteSize);
    png_write_info(png, info);
    for (int y = 0; y < frameHeight; ++y) png_write_row(png, packed + y * packedRowBytes);
    png_write_end(png, info);
    flushData(png);
    return true;
}

}  // namespace

bool writeIndexedPng(std::FILE* out, const uint8_t* attributes, const Rgb (&palette)[16], std::string& error) {
    // A value above 15 would spill into its neighbour's nibble.
    for (int i = 0; i < frameWidth * frameHeight; ++i)
        if (attributes[i] >= paletteSize) {
            error = "attribute " + std::to_string(attributes[i]) + " at pixel (" + std::to_string(i % frameWidth) +
                    ", " + std::to_string(i / frameWidth) + ") is outside the palette";
            return false;
        }
    std::vector<png_byte> packed = packFrame(attributes);

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, failWrite, ignoreWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool written = info && writeRows(png, info, out, packed.data(), palette);
    if (!info) error = "out of memory";
    png_destroy_write_struct(&png, &info);
    return written;
}

}  // namespace kalmeron
