#include "app/web/poster.h"

#include <emscripten.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "app/render/commandLine.h"
#include "app/render/movieCommandLine.h"
#include "app/render/parameterCheck.h"
#include "app/render/pictureTexts.h"
#include "app/render/renderPicture.h"
#include "app/render/renderTool.h"
#include "app/web/movie.h"
#include "app/web/pageChannel.h"
#include "console/palette.h"
#include "platform/cores.h"
#include "platform/png/indexedPngStream.h"

namespace kalmeron {

namespace {

// The page's side of a poster is its instance's callbacks (poster.js):
// posterStarted(stop flag), posterProgress(share), posterBytes(address, size),
// posterNote(text) and posterEnded(status), called on the browser's main thread.
// A movie (movie.cpp) speaks through the same.

int drawCheckedPoster(const CommandLine& line, const Entries& parameters) {
    std::vector<char> buffer(pagePieceSize);
    PageStream out = openPageStream(buffer);
    std::atomic<int> stop{0};  // the page's Stop: set by its thread
    MAIN_THREAD_EM_ASM({ Module['posterStarted']($0); }, &stop);

    const int width = screenSize::width * line.scale, height = screenSize::height * line.scale;
    int status = renderStatus::done;
    {
        IndexedPngStream png(out.get());
        png.begin(width, height, modeTwelvePalette(), pictureTexts(parameters, line.scale));
        PageProgress progress;
        auto write = [&](int row, const uint8_t* attributes) {
            if (!png.writeRow(attributes) || stop.load(std::memory_order_relaxed)) return false;
            progress.report(double(row + 1) / height);
            return true;
        };
        unsigned threads = line.threads ? line.threads : idleCores();
        RenderOutcome outcome = renderPicture(parameters, line.scale, threads, write, nullptr);
        if (outcome.failure) {
            notePage(std::string("the scan ended in \"") + errorMessage(outcome.failure->code) + "\"");
            status = renderStatus::runTimeError;
        }
        if (stop.load()) {
            status = renderStatus::notWritten;
        } else if (!outcome.written || !png.end()) {
            notePage(png.error());
            status = renderStatus::notWritten;
        }
    }
    return status;
}

int drawPosterOf(const std::vector<std::string>& args) {
    if (asksForMovie(args)) return drawMovie(args);
    CommandLine line = parseCommandLine(args);
    if (line.kind != CommandLine::render) {
        notePage(line.problem);
        return renderStatus::refused;
    }
    ParameterCheck check = checkParameters(line.numbers);
    if (!check.accepted) {
        for (const std::string& refusal : check.refusals) notePage(refusal);
        return renderStatus::refused;
    }
    // The instance's memory is fixed: what it cannot hold fails the poster,
    // not the page.
    try {
        return drawCheckedPoster(line, check.parameters);
    } catch (const std::bad_alloc&) {
        notePage(std::strerror(ENOMEM));
        return renderStatus::notWritten;
    }
}

}  // namespace

int drawPoster(const std::vector<std::string>& args) {
    int status = drawPosterOf(args);
    // The page hears the outcome from here: in the one-thread build the
    // instance's exit status does not reach it once main has yielded.
    MAIN_THREAD_EM_ASM({ Module['posterEnded']($0); }, status);
#ifndef __EMSCRIPTEN_PTHREADS__
    // There the runtime also exits only from a wake-up of its own: this one
    // ends the instance once main has returned.
    emscripten_sleep(0);
#endif
    return status;
}

}  // namespace kalmeron
