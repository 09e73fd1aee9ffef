/*
 * Draws a zoom movie as a GIF and streams it to the page while the frames are still being made.
 * The arguments are parsed and narrowed to what the page can make, both ends of the zoom are
 * checked, and a plan gives each frame its parameters. The frames then enter the GIF writer in
 * order, drawn several at a time with threads or one after another without. A stop flag, whose
 * address the page receives before drawing begins, is read between frames or rows and ends the
 * work early.
 */
#include "app/web/movie.h"

#include <emscripten.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>

#include "app/render/gifWriter.h"
#include "app/render/movieCommandLine.h"
#include "app/render/movieFrames.h"
#include "app/render/moviePath.h"
#include "app/render/renderPicture.h"
#include "app/render/renderTool.h"
#include "app/web/pageChannel.h"
#include "console/palette.h"

namespace kalmeron {

namespace {

std::string scanEnded(int frame, const RunTimeError& failure) {
    return "frame " + std::to_string(frame) + ": the scan ended in \"" + errorMessage(failure.code) + "\"";
}

int drawPlannedMovie(const MovieCommandLine& line, const MoviePlan& plan) {
    // Declared before the stream, so destroyed after it: closing the stream may still flush bytes
    // from this buffer.
    std::vector<char> buffer(pagePieceSize);
    PageStream out = openPageStream(buffer);
    std::atomic<int> stop{0};  // the page's Stop: set by its thread
    MAIN_THREAD_EM_ASM({ Module['posterStarted']($0); }, &stop);

    const int width = screenSize::width * line.scale, height = screenSize::height * line.scale;
    const int frames = line.frames;
    GifWriter gif(out.get());
    if (!gif.begin(width, height, line.fps, modeTwelvePalette())) {
        notePage(gif.error());
        return renderStatus::notWritten;
    }
    PageProgress progress;
    int failedFrame = -1;
    std::optional<RunTimeError> failure;
    bool handedOn = true;
#ifdef __EMSCRIPTEN_PTHREADS__
    // As the tool: a frame to a core, handed on in order.
    auto take = [&](int, const Picture& picture) {
        // False for a stop as for a failed write; the two are told apart after the drawing.
        return !stop.load(std::memory_order_relaxed) && gif.addFrame(picture.attributes.data());
    };
    // The last frame's report is forced, or the rate limit could swallow the final 1.
    auto done = [&](int handed) { progress.report(double(handed) / frames, handed == frames); };
    FramesOutcome outcome = drawFrames(plan.frames, 0, frames - 1, line.scale, frameWorkFor(line.scale, line.threads),
                                       take, done);
    handedOn = outcome.handedOn;
    failure = outcome.failure;
    failedFrame = outcome.failedFrame;
#else
    // One thread: a frame after another, the page's turn between rows.
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.attributes.resize(size_t(width) * size_t(height));
    for (int i = 0; handedOn && i < frames; ++i) {
        auto keep = [&](int row, const uint8_t* attributes) {
            std::copy_n(attributes, width, picture.attributes.begin() + ptrdiff_t(row) * width);
            // Whole frames plus the share of this one: in frame 1 of 4, half its rows done, (1 +
            // 0.5) / 4 = 0.375.
            progress.report((i + double(row + 1) / height) / frames);
            return !stop.load(std::memory_order_relaxed);
        };
        RenderOutcome drawn = renderPicture(plan.frames[size_t(i)].parameters, line.scale, 1, keep, nullptr);
        // Only the first failure is kept, and it does not end the loop: later frames are still
        // drawn.
        if (drawn.failure && !failure) {
            failure = drawn.failure;
            failedFrame = i;
        }
        // A picture cut short by the stop is not added, and the loop ends.
        handedOn = drawn.written && gif.addFrame(picture.attributes.data());
    }
#endif
    if (failure) notePage(scanEnded(failedFrame, *failure));
    // Asked before the writer's error: a stop is no failure to explain, so it adds no note.
    if (stop.load()) return renderStatus::notWritten;
    if (!handedOn || !gif.end()) {
        notePage(gif.error());
        return renderStatus::notWritten;
    }
    // The GIF is complete even here; the status alone tells that a scan failed.
    return failure ? renderStatus::runTimeError : renderStatus::done;
}

}  // namespace

int drawMovie(const std::vector<std::string>& args) {
    MovieCommandLine line = parseMovieCommandLine(args);
    // A line the parser already refused keeps the parser's own reason.
    if (!line.refused && (line.help || !line.assembleFolder.empty() || line.range || line.format != MovieFormat::gif)) {
        line.refused = true;
        line.problem = "the page makes a whole movie as a GIF, and nothing else";
    }
    if (line.refused) {
        notePage(line.problem);
        return renderStatus::refused;
    }
    // Both ends are checked before returning, so one attempt shows the refusals of both.
    ParameterCheck first = checkParameters(line.numbers), last = checkParameters(line.to);
    for (const std::string& refusal : first.refusals) notePage(refusal);
    for (const std::string& refusal : last.refusals) notePage("--to " + refusal);
    if (!first.accepted || !last.accepted) return renderStatus::refused;
    // The instance's memory is fixed: what it cannot hold fails the movie,
    // not the page.
    try {
        MoviePlan plan = planMovie(first.parameters, last.parameters, line.frames, line.scale);
        if (!plan.problem.empty()) {
            notePage(plan.problem);
            return renderStatus::refused;
        }
        return drawPlannedMovie(line, plan);
    } catch (const std::bad_alloc&) {
        notePage(std::strerror(ENOMEM));
        return renderStatus::notWritten;
    }
}

}  // namespace kalmeron
