#include "app/web/poster.h"

#include <emscripten.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "app/render/commandLine.h"
#include "app/render/parameterCheck.h"
#include "app/render/pictureTexts.h"
#include "app/render/renderPicture.h"
#include "app/render/renderTool.h"
#include "console/palette.h"
#include "platform/cores.h"
#include "platform/png/indexedPngStream.h"

namespace kalmeron {

namespace {

// The page's side of a poster is its instance's callbacks (poster.js):
// posterStarted(stop flag), posterProgress(share), posterBytes(address, size),
// posterNote(text) and posterEnded(status), called on the browser's main thread.

// One piece of the file, copied out to the page: false when the page could
// not hold it (its memory ran out), which fails the write as a full disk would.
ssize_t handOn(void*, const char* data, size_t size) {
    int held = MAIN_THREAD_EM_ASM_INT({ return Module['posterBytes']($0, $1) ? 1 : 0; }, data, size);
    if (held) return ssize_t(size);
    errno = ENOMEM;
    return -1;
}

void note(const std::string& text) {
    MAIN_THREAD_EM_ASM({ Module['posterNote'](UTF8ToString($0)); }, text.c_str());
}

#ifndef __EMSCRIPTEN_PTHREADS__
// One thread: the page's turn between rows, as the program's drawing gives
// it (frameTurn), so that the page shows the progress and the run goes on.
EM_ASYNC_JS(void, givePosterTurn, (), {
    await new Promise((resume) => {
        const channel = new MessageChannel();
        channel.port1.onmessage = resume;
        channel.port2.postMessage(0);
    });
});
#endif

constexpr double reportPeriodMs = 50;
// Pieces of the file this size: each is a call on the page's thread.
constexpr size_t pieceSize = 1 << 18;

int drawCheckedPoster(const CommandLine& line, const PlaneParameters& parameters) {
    std::vector<char> buffer(pieceSize);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(fopencookie(nullptr, "wb", {nullptr, handOn, nullptr, nullptr}),
                                                        std::fclose);
    if (!out) throw std::bad_alloc();
    setvbuf(out.get(), buffer.data(), _IOFBF, buffer.size());
    std::atomic<int> stop{0};  // the page's Stop: set by its thread
    MAIN_THREAD_EM_ASM({ Module['posterStarted']($0); }, &stop);

    const int width = screenSize::width * line.scale, height = screenSize::height * line.scale;
    int status = renderStatus::done;
    {
        IndexedPngStream png(out.get());
        png.begin(width, height, modeTwelvePalette(), pictureTexts(parameters, line.scale));
        double reportedAt = emscripten_get_now();
        auto write = [&](int row, const uint8_t* attributes) {
            if (!png.writeRow(attributes) || stop.load(std::memory_order_relaxed)) return false;
            double now = emscripten_get_now();
            if (now - reportedAt < reportPeriodMs) return true;
            reportedAt = now;
            MAIN_THREAD_ASYNC_EM_ASM({ Module['posterProgress']($0); }, double(row + 1) / height);
#ifndef __EMSCRIPTEN_PTHREADS__
            givePosterTurn();
#endif
            return true;
        };
        unsigned threads = line.threads ? line.threads : usableCores();
        RenderOutcome outcome = renderPicture(parameters, line.scale, threads, write, nullptr);
        if (outcome.failure) {
            note(std::string("the scan ended in \"") + errorMessage(outcome.failure->code) + "\"");
            status = renderStatus::runTimeError;
        }
        if (stop.load()) {
            status = renderStatus::notWritten;
        } else if (!outcome.written || !png.end()) {
            note(png.error());
            status = renderStatus::notWritten;
        }
    }
    return status;
}

int drawPosterOf(const std::vector<std::string>& args) {
    CommandLine line = parseCommandLine(args);
    if (line.kind != CommandLine::render) {
        note(line.problem);
        return renderStatus::refused;
    }
    ParameterCheck check = checkParameters(line.numbers);
    if (!check.accepted) {
        for (const std::string& refusal : check.refusals) note(refusal);
        return renderStatus::refused;
    }
    // The instance's memory is fixed: what it cannot hold fails the poster,
    // not the page.
    try {
        return drawCheckedPoster(line, check.parameters);
    } catch (const std::bad_alloc&) {
        note(std::strerror(ENOMEM));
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
