/*
 * Names a movie's frames, checks that a folder holds an unbroken run of them, and reads one back
 * as attributes, a byte per pixel. framesInFolder compares each file name with what framePngName
 * makes of its index, so the two share one rule for the padding. In readFramePng a libpng error
 * jumps back to the setjmp with its message already in the caller's string.
 */
#include "app/render/framePng.h"

#include <dirent.h>
#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <map>

namespace kalmeron {

std::string framePngName(int index, int frames) {
    // Wide enough for the last index: 100000 frames end at 99999 and keep five digits, 100001
    // frames need six.
    int digits = std::max<int>(5, int(std::to_string(std::max(frames - 1, 0)).size()));
    std::string number = std::to_string(index);
    return "frame-" + std::string(size_t(std::max(0, digits - int(number.size()))), '0') + number + ".png";
}

std::optional<int> framesInFolder(const std::string& folder, std::string& error) {
    DIR* directory = opendir(folder.c_str());
    if (!directory) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    std::map<long, std::string> found;
    while (dirent* entry = readdir(directory)) {
        std::string name = entry->d_name;
        // 15 is "frame-", five digits and ".png"; the length also keeps the subtraction below from
        // wrapping round.
        if (!name.starts_with("frame-") || !name.ends_with(".png") || name.size() < 15) continue;
        std::string number = name.substr(6, name.size() - 10);
        // Seven digits at most, so the number and the count made from it fit an int.
        if (number.size() > 7 || number.find_first_not_of("0123456789") != std::string::npos) continue;
        found[std::stol(number)] = name;
    }
    closedir(directory);
    if (found.empty()) {
        error = "no frames (frame-00000.png, ...) in it";
        return std::nullopt;
    }
    // The map is in order of number, so its last key is the highest: frames 0, 1 and 3 make a
    // count of 4, and the loop stops at 2.
    int count = int(found.rbegin()->first) + 1;
    for (int i = 0; i < count; ++i) {
        auto at = found.find(i);
        // The padding must suit the count as well: among 100001 frames, frame-00000.png does not
        // pass for frame-000000.png.
        if (at == found.end() || at->second != framePngName(i, count)) {
            error = "frame " + std::to_string(i) + " (" + framePngName(i, count) + ") is missing";
            return std::nullopt;
        }
    }
    return count;
}

namespace {

// Lets readFramePng return at any point: whatever has been opened by then is released, and info
// may still be null when png is not.
struct Reading {
    std::FILE* in = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~Reading() {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        if (in) std::fclose(in);
    }
};

void pngError(png_structp png, png_const_charp message) {
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    *error = message;
    // libpng does not allow an error handler to return.
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

}  // namespace

bool readFramePng(const std::string& path, const Rgb (&palette)[16], FramePicture& picture, std::string& error) {
    Reading r;
    r.in = std::fopen(path.c_str(), "rbe");
    if (!r.in) {
        error = std::strerror(errno);
        return false;
    }
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, pngError, pngWarning);
    if (!r.png) return (error = "out of memory"), false;
    r.info = png_create_info_struct(r.png);
    if (!r.info) return (error = "out of memory"), false;
    // Reached a second time, with a nonzero value, when a libpng call below fails. The jump runs
    // no destructors, so a local that needs one belongs above this line.
    if (setjmp(png_jmpbuf(r.png))) return false;
    png_init_io(r.png, r.in);
    // Lifts libpng's own limit on the sides, while both still fit the int fields of the picture.
    png_set_user_limits(r.png, 0x7fffffff, 0x7fffffff);
    png_read_info(r.png, r.info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colourType = 0;
    png_get_IHDR(r.png, r.info, &width, &height, &depth, &colourType, nullptr, nullptr, nullptr);
    png_colorp colours = nullptr;
    int count = 0;
    bool indexed = colourType == PNG_COLOR_TYPE_PALETTE && png_get_PLTE(r.png, r.info, &colours, &count);
    // The order counts too, since a pixel's index in the palette is taken as its attribute.
    bool same = indexed && count == 16;
    for (int i = 0; same && i < 16; ++i)
        same = colours[i].red == palette[i].r && colours[i].green == palette[i].g && colours[i].blue == palette[i].b;
    if (!same) {
        error = "not a picture in the 16 colours (an indexed PNG as kalmeron-render writes)";
        return false;
    }
    // One byte per pixel even when the file packs several into one, as the rows below are laid out
    // width bytes apart.
    if (depth < 8) png_set_packing(r.png);
    png_read_update_info(r.png, r.info);
    picture.width = int(width);
    picture.height = int(height);
    picture.attributes.assign(size_t(width) * height, 0);
    for (png_uint_32 y = 0; y < height; ++y) png_read_row(r.png, picture.attributes.data() + size_t(y) * width, nullptr);
    png_read_end(r.png, nullptr);
    return true;
}

}  // namespace kalmeron
