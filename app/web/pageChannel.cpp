#include "app/web/pageChannel.h"

#include <emscripten.h>

#include <cerrno>
#include <new>

namespace kalmeron {

namespace {

// One piece of the file, copied out to the page: false when the page could
// not hold it (its memory ran out), which fails the write as a full disk would.
ssize_t handOn(void*, const char* data, size_t size) {
    int held = MAIN_THREAD_EM_ASM_INT({ return Module['posterBytes']($0, $1) ? 1 : 0; }, data, size);
    if (held) return ssize_t(size);
    errno = ENOMEM;
    return -1;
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

}  // namespace

PageStream openPageStream(std::vector<char>& buffer) {
    PageStream out(fopencookie(nullptr, "wb", {nullptr, handOn, nullptr, nullptr}), std::fclose);
    if (!out) throw std::bad_alloc();
    setvbuf(out.get(), buffer.data(), _IOFBF, buffer.size());
    return out;
}

void notePage(const std::string& text) {
    MAIN_THREAD_EM_ASM({ Module['posterNote'](UTF8ToString($0)); }, text.c_str());
}

PageProgress::PageProgress() : reportedAt(emscripten_get_now()) {}

void PageProgress::report(double share, bool now) {
    double at = emscripten_get_now();
    if (!now && at - reportedAt < reportPeriodMs) return;
    reportedAt = at;
    MAIN_THREAD_ASYNC_EM_ASM({ Module['posterProgress']($0); }, share);
#ifndef __EMSCRIPTEN_PTHREADS__
    givePosterTurn();
#endif
}

}  // namespace kalmeron
