/*
 * Writes a looping GIF through giflib to a FILE that stays the caller's to close. begin must come
 * first, then addFrame once a picture, then end, which completes the file and flushes it. The
 * bytes pass through output, which notes the system's error, so that failed can prefer it to
 * giflib's. The first message is kept in error_, and from then on addFrame and end return false at
 * once.
 */
#include "app/render/gifWriter.h"

#include <gif_lib.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

namespace kalmeron {

int gifDelay(long index, double fps) {
    // The difference of two rounded times, in hundredths of a second, so that rounding errors do
    // not add up: at 30 fps the delays run 3, 4, 3, which is 10 for three frames.
    return static_cast<int>(std::lround(100.0 * double(index + 1) / fps) - std::lround(100.0 * double(index) / fps));
}

GifWriter::GifWriter(std::FILE* out) : out_(out) {}

GifWriter::~GifWriter() {
    int ignored = 0;
    // Still set only when end did not get as far as closing it.
    if (gif_) EGifCloseFile(gif_, &ignored);
}

int GifWriter::output(GifFileType* gif, const unsigned char* bytes, int length) {
    auto* self = static_cast<GifWriter*>(gif->UserData);
    size_t written = std::fwrite(bytes, 1, size_t(length), self->out_);
    // Only the first error is kept, and a short write that left errno at 0 becomes EIO.
    if (written != size_t(length) && !self->writeErrno_) self->writeErrno_ = errno ? errno : EIO;
    return static_cast<int>(written);
}

bool GifWriter::failed(int gifError) {
    if (error_.empty()) error_ = writeErrno_ ? std::strerror(writeErrno_) : GifErrorString(gifError);
    return false;
}

bool GifWriter::begin(int width, int height, double fps, const Rgb (&palette)[16]) {
    width_ = width;
    height_ = height;
    fps_ = fps;
    int error = 0;
    gif_ = EGifOpen(this, &GifWriter::output, &error);
    if (!gif_) return failed(error);
    // True selects GIF89a, the version that has the extension blocks used below.
    EGifSetGifVersion(gif_, true);
    GifColorType colours[16];
    for (int i = 0; i < 16; ++i) colours[i] = {palette[i].r, palette[i].g, palette[i].b};
    ColorMapObject* map = GifMakeMapObject(16, colours);
    if (!map) return failed(E_GIF_ERR_NOT_ENOUGH_MEM);
    bool described = EGifPutScreenDesc(gif_, width, height, 8, 0, map) == GIF_OK;
    // giflib has made its own copy of the map, so this one goes whether or not the call succeeded.
    GifFreeMapObject(map);
    if (!described) return failed(gif_->Error);
    // The application block that makes viewers loop the movie for ever.
    static const unsigned char loop[] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
        EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0") != GIF_OK ||
        EGifPutExtensionBlock(gif_, sizeof loop, loop) != GIF_OK || EGifPutExtensionTrailer(gif_) != GIF_OK)
        return failed(gif_->Error);
    return true;
}

bool GifWriter::addFrame(const uint8_t* attributes) {
    if (!error_.empty()) return false;
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    // frames_ counts the frames already complete, so it is the index of this one; it goes up only
    // after the last row.
    control.DelayTime = gifDelay(frames_, fps_);
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    size_t length = EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, int(length), extension) != GIF_OK ||
        EGifPutImageDesc(gif_, 0, 0, width_, height_, false, nullptr) != GIF_OK)
        return failed(gif_->Error);
    std::vector<GifPixelType> row(static_cast<size_t>(width_));
    for (int y = 0; y < height_; ++y) {
        // EGifPutLine wants a row it may write to, and the caller's picture is const.
        std::memcpy(row.data(), attributes + size_t(y) * size_t(width_), size_t(width_));
        if (EGifPutLine(gif_, row.data(), width_) != GIF_OK) return failed(gif_->Error);
    }
    ++frames_;
    return true;
}

bool GifWriter::end() {
    if (!error_.empty()) return false;
    int error = 0;
    GifFileType* gif = gif_;
    // Cleared before the close, so that the destructor does not close it again.
    gif_ = nullptr;
    if (EGifCloseFile(gif, &error) != GIF_OK) return failed(error);
    // The close writes the last bytes into the stream's buffer, so a full disk may show only at
    // this flush.
    if (std::fflush(out_) != 0 && !writeErrno_) writeErrno_ = errno;
    if (writeErrno_ || std::ferror(out_)) return failed(E_GIF_ERR_WRITE_FAILED);
    return true;
}

}  // namespace kalmeron
