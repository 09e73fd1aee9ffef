/*
 * Runs the movie command from its arguments to an exit status. runMovie either hands a folder of
 * finished frames to assemble, which reads them back one by one, or checks both ends of the zoom,
 * plans the frames and has drawFrames pass pictures to a callback. Both routes can feed a
 * MovieStream, which encodes into the stream a MovieFile opened; for a folder of PNGs,
 * writeFramePng writes each frame as its own file instead. An encoded movie is opened, begun, fed,
 * ended and finished in that order.
 */
#include "app/render/movieTool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "app/render/commandLine.h"
#include "app/render/framePng.h"
#include "app/render/gifWriter.h"
#include "app/render/movieCommandLine.h"
#include "app/render/movieFrames.h"
#include "app/render/movieProgress.h"
#include "app/render/namedDescriptor.h"
#include "app/render/pictureFile.h"
#include "app/render/pictureTexts.h"
#include "app/render/videoWriter.h"
#include "console/palette.h"
#include "console/runToEnding.h"
#include "platform/png/indexedPngStream.h"
#include "renderer/codeAddress.h"

namespace kalmeron {

namespace {

constexpr char toolName[] = "kalmeron-render";

void say(const RenderStreams& streams, const std::string& message) {
    std::fprintf(streams.err, "%s: %s\n", toolName, message.c_str());
}

int refuse(const RenderStreams& streams, const std::string& problem) {
    std::fprintf(streams.err, "%s: %s\nTry '%s --help' for more information.\n", toolName, problem.c_str(), toolName);
    return renderStatus::refused;
}

// Drops one line break from each end of the report, so that it fits on the message line after the
// frame number.
std::string reportLine(const RunTimeError& error) {
    std::string report = errorReport(error.code, codeAddress(error.where));
    if (report.starts_with("\r\n")) report.erase(0, 2);
    if (report.ends_with("\r\n")) report.erase(report.size() - 2);
    return report;
}

// One file written whole or not at all (a PictureFile), or one of the
// tool's own descriptors, written into as it is.
struct MovieFile {
    PictureFile file;
    // Where the bytes go: the PictureFile's stream or the copy, null until open() succeeds.
    std::FILE* stream = nullptr;
    std::FILE* copy = nullptr;  // a descriptor's own stream, closed at the end
    bool named = false;

    explicit MovieFile(UnfinishedFile& unfinished) : file(unfinished) {}
    // The copy is still set here only when finish() was not reached; the PictureFile member cleans
    // up after itself.
    ~MovieFile() {
        if (copy) std::fclose(copy);
    }

    bool open(const std::string& path, const RenderStreams& streams, std::string& error) {
        std::optional<int> descriptor = path == "-" ? 1 : namedDescriptor(path);
        if (!descriptor) {
            named = true;
            if (!file.open(path, error)) return false;
            stream = file.stream();
            return true;
        }
        // Text already buffered for the same descriptor goes out first, or it would land in the
        // middle of the movie's bytes or after them.
        if (*descriptor == 1 || *descriptor == 2) {
            std::fflush(*descriptor == 1 ? streams.out : streams.err);
        }
        // A duplicate, so that closing it in finish() reports late write errors and still leaves
        // the tool's own descriptor open. Starting at 3 keeps it off the standard three, even if
        // one of them is closed.
        int fd = fcntl(*descriptor, F_DUPFD_CLOEXEC, 3);
        copy = fd >= 0 ? fdopen(fd, "wb") : nullptr;
        if (!copy) {
            // The reason is taken before close(), which may change errno.
            error = std::strerror(errno);
            if (fd >= 0) close(fd);
            return false;
        }
        stream = copy;
        return true;
    }

    // Call once, after a successful open(). Buffered bytes may fail to be written only here, so
    // the output counts as written only when this returns true.
    bool finish(std::string& error) {
        if (named) {
            std::string claimed;
            return file.finish(claimed, error);
        }
        bool closed = std::fclose(copy) == 0;
        // Cleared even when fclose failed: the stream is gone either way, and the destructor must
        // not close it again.
        copy = nullptr;
        if (!closed) error = std::strerror(errno);
        return closed;
    }
};

std::string shown(const std::string& path) { return path == "-" ? "standard output" : path; }

// "cannot write ...: why", except for a reader that closed the pipe early:
// it wanted no more, which is no failure worth a message, only a status.
void cannotWrite(const RenderStreams& streams, const std::string& path, const std::string& error) {
    bool descriptor = path == "-" || namedDescriptor(path);
    // Only the message reaches this point, not errno, so a closed pipe is recognised by its text.
    // The callers still return notWritten.
    if (descriptor && error == std::strerror(EPIPE)) return;
    say(streams, "cannot write " + shown(path) + ": " + error);
}

// The GIF or the video, frame by frame.
struct MovieStream {
    // begin() fills exactly one of the two. The other methods take an empty gif to mean that video
    // is set, so none of them may be called before begin().
    std::optional<GifWriter> gif;
    std::optional<VideoWriter> video;

    bool begin(MovieFormat format, std::FILE* out, int width, int height, double fps) {
        if (format == MovieFormat::gif) {
            gif.emplace(out);
            return gif->begin(width, height, fps, modeTwelvePalette());
        }
        video.emplace(out);
        return video->begin(format == MovieFormat::mp4 ? VideoKind::mp4 : VideoKind::webm, width, height, fps,
                            modeTwelvePalette());
    }
    bool add(const uint8_t* attributes) { return gif ? gif->addFrame(attributes) : video->addFrame(attributes); }
    bool end() { return gif ? gif->end() : video->end(); }
    std::string error() const { return gif ? gif->error() : video->error(); }
};

std::string folderPath(const std::string& folder, const std::string& name) {
    return folder.ends_with("/") ? folder + name : folder + "/" + name;
}

// One frame as the PNG that kalmeron-render draws for its numbers.
bool writeFramePng(const std::string& path, const Picture& picture, const FrameView& view, int scale,
                   UnfinishedFile& unfinished, std::string& error) {
    // Each early return leaves the cleanup to this object's destructor, which removes the
    // temporary file; a PNG already at the path stays as it was.
    PictureFile file(unfinished);
    if (!file.open(path, error)) return false;
    IndexedPngStream png(file.stream());
    bool written = png.begin(picture.width, picture.height, modeTwelvePalette(), pictureTexts(view.parameters, scale));
    // Row y starts y * width entries into the picture, so row 2 of a 640 wide picture starts at
    // 1280. A failed begin() skips the loop, and the first failed row ends it.
    for (int y = 0; written && y < picture.height; ++y)
        written = png.writeRow(picture.attributes.data() + size_t(y) * size_t(picture.width));
    if (!written || !png.end()) {
        error = png.error();
        return false;
    }
    std::string claimed;
    return file.finish(claimed, error);
}

// An existing folder is accepted, and so is a link to one, since stat follows links. Only the last
// part of the path is created: a missing parent is an error.
bool makeFolder(const std::string& folder, std::string& error) {
    if (mkdir(folder.c_str(), 0777) == 0 || errno == EEXIST) {
        struct stat status;
        if (stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return true;
        error = std::strerror(ENOTDIR);
        return false;
    }
    error = std::strerror(errno);
    return false;
}

// One line for each frame: its index, the scale unless it is 1, then its numbers as text. Frame 3
// at scale 2 with the texts 1 and -0.5 becomes "3 --scale 2 1 -0.5".
std::string manifestText(const std::vector<FrameView>& frames, int scale) {
    std::string text;
    for (size_t i = 0; i < frames.size(); ++i) {
        text += std::to_string(i);
        if (scale != 1) text += " --scale " + std::to_string(scale);
        for (const std::string& number : frames[i].texts) text += " " + number;
        text += "\n";
    }
    return text;
}

bool writeManifest(const std::string& path, const std::string& text, const RenderStreams& streams,
                   UnfinishedFile& unfinished) {
    MovieFile file(unfinished);
    std::string error;
    bool written = file.open(path, streams, error);
    if (written && std::fputs(text.c_str(), file.stream) < 0) {
        error = std::strerror(errno);
        written = false;
    }
    // fputs may only have filled the buffer, so a full disk can show first in finish().
    if (written) written = file.finish(error);
    if (!written) cannotWrite(streams, path, error);
    return written;
}

int assemble(const MovieCommandLine& line, const RenderStreams& streams, UnfinishedFile& unfinished) {
    std::string error;
    std::optional<int> count = framesInFolder(line.assembleFolder, error);
    if (!count) {
        say(streams, "cannot assemble " + line.assembleFolder + ": " + error);
        return renderStatus::refused;
    }
    // A frame count of zero sets no demand; any other must match the folder exactly.
    if (line.frames && *count != line.frames) {
        say(streams, "cannot assemble " + line.assembleFolder + ": it holds " + std::to_string(*count) +
                         " frames, not " + std::to_string(line.frames));
        return renderStatus::refused;
    }
    // Frame 0 is read before the output is opened: its size is needed to begin the movie, and a
    // frame 0 that cannot be read leaves the output untouched.
    FramePicture picture;
    std::string first = folderPath(line.assembleFolder, framePngName(0, *count));
    if (!readFramePng(first, modeTwelvePalette(), picture, error)) {
        say(streams, "cannot read " + first + ": " + error);
        return renderStatus::refused;
    }
    // Copied, because the loop reads each later frame into the same picture.
    const int width = picture.width, height = picture.height;
    MovieFile file(unfinished);
    if (!file.open(line.outputPath, streams, error)) {
        cannotWrite(streams, line.outputPath, error);
        return renderStatus::notWritten;
    }
    MovieStream movie;
    if (!movie.begin(*line.format, file.stream, width, height, line.fps)) {
        cannotWrite(streams, line.outputPath, movie.error());
        return renderStatus::notWritten;
    }
    MovieProgress progress{streams.err, streams.started};
    bool showProgress = streams.errIsTerminal && !line.quiet;
    for (int i = 0; i < *count; ++i) {
        std::string path = folderPath(line.assembleFolder, framePngName(i, *count));
        // Frame 0 is already in the picture from the read above.
        if (i > 0 && !readFramePng(path, modeTwelvePalette(), picture, error)) {
            // The progress line is wiped first, so that the message does not start in the middle
            // of it.
            if (showProgress) progress.erase();
            say(streams, "cannot read " + path + ": " + error);
            return renderStatus::refused;
        }
        if (picture.width != width || picture.height != height) {
            if (showProgress) progress.erase();
            say(streams, "cannot assemble " + line.assembleFolder + ": " + path + " is " +
                             std::to_string(picture.width) + "x" + std::to_string(picture.height) + ", frame 0 " +
                             std::to_string(width) + "x" + std::to_string(height));
            return renderStatus::refused;
        }
        // The failure is not reported here: that is left to the end() check after the loop, which
        // has to fail after a failed add.
        if (!movie.add(picture.attributes.data())) break;
        if (showProgress) progress.show(i + 1, *count, ProgressClock::now());
    }
    if (showProgress) progress.erase();
    // end() completes the encoded data and must come before finish(), which closes the stream. An
    // empty movie error means that finish() failed, so its reason is shown instead.
    if (!movie.end() || !file.finish(error)) {
        cannotWrite(streams, line.outputPath, movie.error().empty() ? error : movie.error());
        return renderStatus::notWritten;
    }
    return renderStatus::done;
}

}  // namespace

int runMovie(const std::vector<std::string>& args, const RenderStreams& streams, UnfinishedFile& unfinished) {
    MovieCommandLine line = parseMovieCommandLine(args);
    if (line.help) {
        bool printed = std::fputs(usageText, streams.out) >= 0 && std::fputs(movieUsageText, streams.out) >= 0;
        // The flush stands first in the condition so that it runs even after a failed fputs; a
        // write error may show only there.
        printed = std::fflush(streams.out) == 0 && printed;
        if (!printed) say(streams, std::string("cannot write to standard output: ") + std::strerror(errno));
        return printed ? renderStatus::done : renderStatus::notWritten;
    }
    if (line.refused) return refuse(streams, line.problem);
    // Checked before anything is opened or drawn. An empty optional never equals 1, so ordinary
    // paths pass.
    if ((line.outputPath == "-" || namedDescriptor(line.outputPath) == 1) && streams.outIsTerminal)
        return refuse(streams, "standard output is a terminal: redirect it, or give -o FILE");
    if (!line.assembleFolder.empty()) return assemble(line, streams, unfinished);

    // Both ends are checked before giving up, so that one run reports the refused numbers of both.
    ParameterCheck first = checkParameters(line.numbers), last = checkParameters(line.to);
    for (const std::string& refusal : first.refusals) say(streams, refusal);
    for (const std::string& refusal : last.refusals) say(streams, "--to " + refusal);
    if (!first.accepted || !last.accepted) return renderStatus::refused;
    MoviePlan plan = planMovie(first.parameters, last.parameters, line.frames, line.scale);
    if (!plan.problem.empty()) {
        say(streams, plan.problem + "; nothing is written");
        return renderStatus::refused;
    }
    // The manifest lists the whole plan, even when a range limits the drawing. It is finished
    // before the movie's file is opened, because the unfinished record holds a single name and so
    // can track only one temporary file at a time.
    if (!line.manifestPath.empty() &&
        !writeManifest(line.manifestPath, manifestText(plan.frames, line.scale), streams, unfinished))
        return renderStatus::notWritten;

    // Both ends are included: 10 to 19 is ten frames.
    const int firstFrame = line.range ? line.range->first : 0;
    const int lastFrame = line.range ? line.range->second : line.frames - 1;
    const bool folder = *line.format == MovieFormat::pngFolder;
    const int width = screenSize::width * line.scale, height = screenSize::height * line.scale;
    std::string error;
    MovieFile file(unfinished);
    MovieStream movie;
    // For a folder, file is never opened and movie never begun, so the uses of movie below depend
    // on the folder test.
    if (folder ? !makeFolder(line.outputPath, error) : !file.open(line.outputPath, streams, error)) {
        cannotWrite(streams, line.outputPath, error);
        return renderStatus::notWritten;
    }
    if (!folder && !movie.begin(*line.format, file.stream, width, height, line.fps)) {
        cannotWrite(streams, line.outputPath, movie.error());
        return renderStatus::notWritten;
    }

    MovieProgress progress{streams.err, streams.started};
    bool showProgress = streams.errIsTerminal && !line.quiet && file.stream != streams.err;
    std::string failedPath;
    auto take = [&](int index, const Picture& picture) {
        if (!folder) return movie.add(picture.attributes.data());
        // The name comes from the index and count of the whole movie, not of the range, so that
        // ranges drawn in separate runs fit together in one folder.
        std::string path = folderPath(line.outputPath, framePngName(index, line.frames));
        if (writeFramePng(path, picture, plan.frames[size_t(index)], line.scale, unfinished, error)) return true;
        // Kept for the message after drawFrames returns; error already holds the reason.
        failedPath = path;
        return false;
    };
    // Progress counts against the range being drawn, not the whole movie.
    auto done = [&](int handedOn) {
        if (showProgress) progress.show(handedOn, lastFrame - firstFrame + 1, ProgressClock::now());
    };
    FramesOutcome outcome = drawFrames(plan.frames, firstFrame, lastFrame, line.scale,
                                       frameWorkFor(line.scale, line.threads), take, done);
    if (showProgress) progress.erase();
    // A run-time error does not drop the output: the steps below still end and finish the movie
    // with the frames it was given.
    if (outcome.failure)
        say(streams, "frame " + std::to_string(outcome.failedFrame) + ": " + reportLine(*outcome.failure));
    // Nothing is left to close for a folder, as each PNG was finished on its own.
    if (folder && !outcome.handedOn) {
        say(streams, "cannot write " + failedPath + ": " + error);
        return renderStatus::notWritten;
    }
    if (!folder && (!outcome.handedOn || !movie.end() || !file.finish(error))) {
        cannotWrite(streams, line.outputPath, movie.error().empty() ? error : movie.error());
        return renderStatus::notWritten;
    }
    // Reached only when the output was written; a write failure has already returned notWritten,
    // even if a frame failed too.
    return outcome.failure ? renderStatus::runTimeError : renderStatus::done;
}

}  // namespace kalmeron
