/*
 * Encodes frames of colour attributes as H.264 in MP4 or VP9 in WebM, with FFmpeg's libraries
 * loaded at run time; a build with KALMERON_NO_VIDEO gets stubs that refuse. begin() sets up
 * encoder, container and scaler in a State, addFrame() follows once per frame, and end() drains
 * the encoder and closes the container. A frame goes from attributes to RGB, to YUV 4:2:0, to
 * packets, and through State::write to the descriptor under the caller's stream. The first error
 * is kept in error_, and addFrame() and end() then refuse to go on.
 */
#include "app/render/videoWriter.h"

#ifdef KALMERON_NO_VIDEO

namespace kalmeron {

struct VideoWriter::State {};
VideoWriter::VideoWriter(std::FILE* out) : out_(out) {}
VideoWriter::~VideoWriter() = default;
bool VideoWriter::begin(VideoKind, int, int, double, const Rgb (&)[16]) {
    error_ = "this build of kalmeron-render makes no videos (GIFs and PNGs only)";
    return false;
}
// Neither this nor end() touches error_, so the reason begin() gave stays.
bool VideoWriter::addFrame(const uint8_t*) { return false; }
bool VideoWriter::end() { return false; }

}  // namespace kalmeron

#else

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace kalmeron {

namespace {

// The functions taken from each library: its soname, then its symbols.
#define KALMERON_AVUTIL(X) X(av_frame_alloc) X(av_frame_free) X(av_frame_get_buffer) X(av_frame_make_writable) \
    X(av_malloc) X(av_freep) X(av_dict_set) X(av_dict_free) X(av_strerror) X(av_log_set_level)
#define KALMERON_AVCODEC(X) X(avcodec_find_encoder_by_name) X(avcodec_alloc_context3) X(avcodec_open2) \
    X(avcodec_parameters_from_context) X(avcodec_send_frame) X(avcodec_receive_packet) X(avcodec_free_context) \
    X(av_packet_alloc) X(av_packet_free) X(av_packet_rescale_ts)
#define KALMERON_AVFORMAT(X) X(avformat_alloc_output_context2) X(avformat_new_stream) X(avformat_write_header) \
    X(av_interleaved_write_frame) X(av_write_trailer) X(avformat_free_context) X(avio_alloc_context) \
    X(avio_context_free) X(avio_flush)
#define KALMERON_SWSCALE(X) X(sws_getContext) X(sws_scale) X(sws_freeContext)

// A table of function pointers, each typed by decltype from FFmpeg's own header, so that calls are
// checked as if linked directly. The `::` is needed because the member has the function's name.
// The pointers may be called only while `missing` is empty.
struct Ffmpeg {
#define KALMERON_POINTER(name) decltype(&::name) name = nullptr;
    KALMERON_AVUTIL(KALMERON_POINTER)
    KALMERON_AVCODEC(KALMERON_POINTER)
    KALMERON_AVFORMAT(KALMERON_POINTER)
    KALMERON_SWSCALE(KALMERON_POINTER)
#undef KALMERON_POINTER
    std::string missing;  // empty once every library and symbol is there
};

// Never unloaded: the encoders' threads may outlive a writer.
Ffmpeg loadFfmpeg() {
    Ffmpeg f;
    auto open = [&](const char* soname) -> void* {
        // RTLD_NOW resolves the library's own symbols here, so that a broken installation fails at
        // loading and not in the middle of a movie.
        void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
        // Only the first failure is kept; later ones are often just its consequences.
        if (!library && f.missing.empty()) f.missing = dlerror();
        return library;
    };
    auto take = [&](void* library, const char* name) -> void* {
        // A library that did not open gives null pointers without a second message, since open()
        // has already recorded why.
        void* symbol = library ? dlsym(library, name) : nullptr;
        if (library && !symbol && f.missing.empty()) f.missing = std::string("no ") + name + " in FFmpeg's libraries";
        return symbol;
    };
#define KALMERON_TAKE(name) f.name = reinterpret_cast<decltype(f.name)>(take(library, #name));
    {
        void* library = open(KALMERON_AVUTIL_SONAME);
        KALMERON_AVUTIL(KALMERON_TAKE)
    }
    {
        void* library = open(KALMERON_AVCODEC_SONAME);
        KALMERON_AVCODEC(KALMERON_TAKE)
    }
    {
        void* library = open(KALMERON_AVFORMAT_SONAME);
        KALMERON_AVFORMAT(KALMERON_TAKE)
    }
    {
        void* library = open(KALMERON_SWSCALE_SONAME);
        KALMERON_SWSCALE(KALMERON_TAKE)
    }
#undef KALMERON_TAKE
    return f;
}

const Ffmpeg& ffmpeg() {
    // Loaded once, at the first call, even with several threads calling; a failure therefore also
    // lasts as long as the process.
    static const Ffmpeg f = loadFfmpeg();
    return f;
}

}  // namespace

// Everything one movie holds in FFmpeg. The pointers start null and are filled step by step in
// begin(), so the destructor can clean up after a setup that stopped anywhere.
struct VideoWriter::State {
    const Ffmpeg& f = ffmpeg();
    int fd = -1;
    // The errno of a failed write, kept because it names the cause better than the status FFmpeg
    // passes back.
    int writeErrno = 0;
    AVFormatContext* format = nullptr;
    AVIOContext* io = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    SwsContext* scaler = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    std::vector<uint8_t> rgb;
    Rgb palette[16]{};
    int width = 0, height = 0;
    int64_t frames = 0;

    ~State() {
        if (!f.missing.empty()) return;
        if (frame) f.av_frame_free(&frame);
        if (packet) f.av_packet_free(&packet);
        if (codec) f.avcodec_free_context(&codec);
        if (scaler) f.sws_freeContext(scaler);
        // This does not free a custom `pb`, so the I/O context is released separately, after the
        // format that points to it.
        if (format) f.avformat_free_context(format);
        if (io) {
            // The buffer is taken from the context, not from the pointer begin() allocated,
            // because FFmpeg may have replaced it meanwhile.
            f.av_freep(&io->buffer);
            f.avio_context_free(&io);
        }
    }

    static int write(void* opaque, uint8_t* bytes, int length) {
        auto* state = static_cast<State*>(opaque);
        // A pipe may take less than asked: if 4096 of 65536 bytes go out, the next turn starts at
        // byte 4096. An interrupted write is repeated, and a write of nothing counts as EIO so
        // that the loop cannot spin.
        for (int done = 0; done < length;) {
            ssize_t n = ::write(state->fd, bytes + done, size_t(length - done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                state->writeErrno = n < 0 ? errno : EIO;
                return AVERROR(state->writeErrno);
            }
            done += int(n);
        }
        return length;
    }

    static int64_t seek(void* opaque, int64_t offset, int whence) {
        auto* state = static_cast<State*>(opaque);
        // Here FFmpeg asks for the file's size instead of moving; a negative answer says that it
        // is not known.
        if (whence == AVSEEK_SIZE) return -1;
        // AVSEEK_FORCE is FFmpeg's own flag, which lseek() would not understand.
        off_t at = lseek(state->fd, offset, whence & ~AVSEEK_FORCE);
        return at < 0 ? AVERROR(errno) : at;
    }

    // Sends `input` (null: the end) and writes what the encoder has ready.
    int encode(AVFrame* input) {
        // One frame in may give no packet or several, as encoders hold frames back to look ahead.
        // So packets are taken until the encoder wants more input (EAGAIN) or is drained
        // (AVERROR_EOF), and both count as success.
        int status = f.avcodec_send_frame(codec, input);
        while (status >= 0) {
            status = f.avcodec_receive_packet(codec, packet);
            if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) return 0;
            if (status < 0) break;
            // The muxer may have chosen another time base when the header was written: with 1/25
            // in the codec and 1/1000 in the stream, time 3 becomes 120.
            f.av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // This takes over the packet's data and leaves the packet blank, ready for the next
            // turn.
            status = f.av_interleaved_write_frame(format, packet);
        }
        return status;
    }
};

VideoWriter::VideoWriter(std::FILE* out) : out_(out) {}

VideoWriter::~VideoWriter() = default;

namespace {

std::string ffmpegError(const Ffmpeg& f, int status, int writeErrno) {
    if (writeErrno) return std::strerror(writeErrno);
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    f.av_strerror(status, text, sizeof text);
    return text;
}

}  // namespace

bool VideoWriter::begin(VideoKind kind, int width, int height, double fps, const Rgb (&palette)[16]) {
    const Ffmpeg& f = ffmpeg();
    if (!f.missing.empty()) {
        error_ = "videos need FFmpeg's libraries (Debian: " KALMERON_FFMPEG_PACKAGES "): " + f.missing;
        return false;
    }
    // Its own log would speak over ours; its errors come back as statuses.
    f.av_log_set_level(AV_LOG_QUIET);
    // The State lives on the heap and stays at one address, which the I/O context keeps as its
    // `opaque` pointer.
    state_ = std::make_unique<State>();
    State& s = *state_;
    s.width = width;
    s.height = height;
    std::copy(std::begin(palette), std::end(palette), s.palette);
    const char* encoderName = kind == VideoKind::mp4 ? "libx264" : "libvpx-vp9";
    const AVCodec* encoder = f.avcodec_find_encoder_by_name(encoderName);
    if (!encoder) {
        error_ = std::string("FFmpeg's libavcodec has no ") + encoderName + " encoder";
        return false;
    }
    auto fail = [&](int status) {
        error_ = ffmpegError(f, status, s.writeErrno);
        return false;
    };
    int status = f.avformat_alloc_output_context2(&s.format, nullptr, kind == VideoKind::mp4 ? "mp4" : "webm",
                                                  nullptr);
    if (status < 0) return fail(status);
    s.stream = f.avformat_new_stream(s.format, nullptr);
    s.codec = f.avcodec_alloc_context3(encoder);
    s.packet = f.av_packet_alloc();
    s.frame = f.av_frame_alloc();
    if (!s.stream || !s.codec || !s.packet || !s.frame) return fail(AVERROR(ENOMEM));

    // The rate as a fraction: whole rates exactly, others to a thousandth.
    AVRational rate = std::nearbyint(fps) == fps ? AVRational{int(fps), 1}
                                                 : AVRational{int(std::lround(fps * 1000)), 1000};
    s.codec->width = width;
    s.codec->height = height;
    s.codec->pix_fmt = AV_PIX_FMT_YUV420P;
    // The inverse of the rate, so one tick is one frame and a frame's time is simply its number:
    // 12.5 fps is 12500/1000, a tick of 0.08 s.
    s.codec->time_base = {rate.den, rate.num};
    s.codec->framerate = rate;
    // A key frame at least every two seconds, for seeking: 50 frames at 25 fps. At 0.2 fps the
    // product rounds to 0 and is raised to 1.
    s.codec->gop_size = std::max(1, int(std::lround(fps * 2)));
    // The colours as the scaler converts them: BT.601, limited range.
    s.codec->colorspace = AVCOL_SPC_SMPTE170M;
    s.codec->color_primaries = AVCOL_PRI_SMPTE170M;
    s.codec->color_trc = AVCOL_TRC_SMPTE170M;
    s.codec->color_range = AVCOL_RANGE_MPEG;
    s.stream->time_base = s.codec->time_base;
    s.stream->avg_frame_rate = rate;
    // Such containers keep the codec's headers once, outside the packets. The encoder must know
    // this before it is opened.
    if (s.format->oformat->flags & AVFMT_GLOBALHEADER) s.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* options = nullptr;
    // Sharp edges of flat colour: a quality-led rate, not a bit budget.
    if (kind == VideoKind::mp4) {
        f.av_dict_set(&options, "crf", "18", 0);
        f.av_dict_set(&options, "preset", "medium", 0);
    } else {
        // With libvpx-vp9 a bit rate of zero makes crf a constant quality, not a ceiling on
        // quality under a bit budget.
        s.codec->bit_rate = 0;
        f.av_dict_set(&options, "crf", "28", 0);
        f.av_dict_set(&options, "deadline", "good", 0);
        f.av_dict_set(&options, "cpu-used", "4", 0);
        f.av_dict_set(&options, "row-mt", "1", 0);
    }
    status = f.avcodec_open2(s.codec, encoder, &options);
    // avcodec_open2() leaves the options it did not use in the dictionary, so it is freed before
    // the status is looked at, on success and failure alike.
    f.av_dict_free(&options);
    if (status < 0) return fail(status);
    // Only after the encoder is open, since opening it fills in the headers that are copied here.
    status = f.avcodec_parameters_from_context(s.stream->codecpar, s.codec);
    if (status < 0) return fail(status);

    // From here on bytes go straight to the descriptor, so whatever stdio still buffers must go
    // out first to keep its place.
    std::fflush(out_);
    s.fd = fileno(out_);
    // lseek() fails on a pipe, which decides below between a seek callback and a purely sequential
    // output.
    bool seekable = lseek(s.fd, 0, SEEK_CUR) >= 0;
    constexpr int bufferSize = 1 << 16;
    auto* buffer = static_cast<unsigned char*>(f.av_malloc(bufferSize));
    if (!buffer) return fail(AVERROR(ENOMEM));
    s.io = f.avio_alloc_context(buffer, bufferSize, 1, &s, nullptr, &State::write, seekable ? &State::seek : nullptr);
    if (!s.io) {
        // Until the context exists the buffer belongs to this function; afterwards ~State() frees
        // it.
        f.av_freep(&buffer);
        return fail(AVERROR(ENOMEM));
    }
    s.io->seekable = seekable ? AVIO_SEEKABLE_NORMAL : 0;
    s.format->pb = s.io;
    s.format->flags |= AVFMT_FLAG_CUSTOM_IO;
    AVDictionary* muxing = nullptr;
    // A pipe cannot take the index back at the front: the movie comes in
    // fragments, each with its own.
    if (kind == VideoKind::mp4 && !seekable) f.av_dict_set(&muxing, "movflags", "frag_keyframe+empty_moov", 0);
    status = f.avformat_write_header(s.format, &muxing);
    f.av_dict_free(&muxing);
    if (status < 0) return fail(status);

    // The size stays the same, so only the pixel format is converted.
    s.scaler = f.sws_getContext(width, height, AV_PIX_FMT_RGB24, width, height, AV_PIX_FMT_YUV420P, SWS_POINT,
                                nullptr, nullptr, nullptr);
    s.frame->format = AV_PIX_FMT_YUV420P;
    s.frame->width = width;
    s.frame->height = height;
    if (!s.scaler) return fail(AVERROR(EINVAL));
    // Allocates by the format, width and height set just above, which must therefore come first.
    status = f.av_frame_get_buffer(s.frame, 0);
    if (status < 0) return fail(status);
    s.rgb.resize(size_t(width) * size_t(height) * 3);
    return true;
}

bool VideoWriter::addFrame(const uint8_t* attributes) {
    if (!error_.empty() || !state_) return false;
    State& s = *state_;
    const Ffmpeg& f = s.f;
    size_t pixels = size_t(s.width) * size_t(s.height);
    for (size_t i = 0; i < pixels; ++i) {
        // The mask keeps the index within the palette's 16 entries.
        const Rgb& colour = s.palette[attributes[i] & 15];
        s.rgb[3 * i] = colour.r;
        s.rgb[3 * i + 1] = colour.g;
        s.rgb[3 * i + 2] = colour.b;
    }
    // The encoder may still hold the last frame's buffer; in that case the frame gets one of its
    // own before the scaler overwrites it.
    int status = f.av_frame_make_writable(s.frame);
    if (status >= 0) {
        const uint8_t* planes[1] = {s.rgb.data()};
        const int strides[1] = {3 * s.width};
        f.sws_scale(s.scaler, planes, strides, 0, s.height, s.frame->data, s.frame->linesize);
        s.frame->pts = s.frames++;
        status = s.encode(s.frame);
    }
    if (status < 0) {
        error_ = ffmpegError(f, status, s.writeErrno);
        return false;
    }
    return true;
}

bool VideoWriter::end() {
    if (!error_.empty() || !state_) return false;
    State& s = *state_;
    const Ffmpeg& f = s.f;
    // Null tells the encoder that no frame follows, so it gives out those it held back. They must
    // be written before the trailer, which completes the container.
    int status = s.encode(nullptr);
    if (status >= 0) status = f.av_write_trailer(s.format);
    if (status >= 0) {
        // The last bytes may still sit in the I/O buffer. avio_flush() returns nothing, so a
        // failure shows only in the context's error or in writeErrno.
        f.avio_flush(s.io);
        if (s.writeErrno || s.io->error < 0) status = s.io->error < 0 ? s.io->error : AVERROR(s.writeErrno);
    }
    if (status < 0) {
        error_ = ffmpegError(f, status, s.writeErrno);
        return false;
    }
    return true;
}

}  // namespace kalmeron

#endif  // KALMERON_NO_VIDEO
