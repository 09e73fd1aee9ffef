#include "platform/web/webPlatform.h"

#include <emscripten.h>
#include <fcntl.h>

#include "platform/png/screenFile.h"

namespace kalmeron {

WebPlatform::WebPlatform() {
#ifndef __EMSCRIPTEN_PTHREADS__
    // One thread: every wait of the program lets the page run, so that its
    // key events can arrive at all.
    router_.queue().setFeeder([] {
        emscripten_sleep(10);
        return true;
    });
#endif
    // The page's script reaches this platform through the pointer it is
    // given, in the program's instance it is given with it.
    MAIN_THREAD_EM_ASM({ kalmeronPage.attach(Module, $0); }, this);
}

WebPlatform::~WebPlatform() {
    MAIN_THREAD_EM_ASM({ kalmeronPage.attach(Module, 0); });
}

void WebPlatform::writeOutput(std::string_view bytes) {
    MAIN_THREAD_EM_ASM({ kalmeronPage.write(UTF8ToString($0, $1)); }, bytes.data(), bytes.size());
}

void WebPlatform::clearTextScreen() {
    MAIN_THREAD_EM_ASM({ kalmeronPage.clearText(); });
}

bool WebPlatform::openGraphics(const FrameBuffer& frame, const Rgb (&palette)[16]) {
    std::copy(std::begin(palette), std::end(palette), palette_);
    frame_.store(&frame);
#ifndef __EMSCRIPTEN_PTHREADS__
    frame.drawingHook = {frameTurn, &turns_};
#endif
    static_assert(sizeof(Rgb) == 3 && sizeof(frame.pixels[0]) == 1 && sizeof(frame.dirty) == 1);
    MAIN_THREAD_EM_ASM({ kalmeronPage.showFrame($0, $1, $2); }, frame.pixels.data(), &frame.dirty, palette_);
    return true;
}

void WebPlatform::closeGraphics() {
    MAIN_THREAD_EM_ASM({ kalmeronPage.showFrame(0, 0, 0); });
    if (const FrameBuffer* frame = frame_.exchange(nullptr)) frame->drawingHook = {};
    clearTextScreen();
}

void WebPlatform::bell() {
    MAIN_THREAD_ASYNC_EM_ASM({ kalmeronPage.bell(); });
}

void WebPlatform::setKeyWatcher(KeyWatcher watcher) {
    router_.setWatcher(std::move(watcher));
}

std::optional<std::string> WebPlatform::readInputLine(const std::function<void()>&) {
    // The page is the console: the program never reads standard input lines.
    return std::nullopt;
}

void WebPlatform::showRunState(bool pictureDone, bool paused) {
    ending_.noteRunState(paused);
    MAIN_THREAD_ASYNC_EM_ASM({ kalmeronPage.showRunState($0, $1); }, pictureDone, paused);
}

void WebPlatform::noteReturnWait() {
    ending_.noteReturnWait();
    MAIN_THREAD_ASYNC_EM_ASM({ kalmeronPage.noteProgram(Module, 'returnWait'); });
}

void WebPlatform::noteIdle() {
    MAIN_THREAD_ASYNC_EM_ASM({ kalmeronPage.noteProgram(Module, 'idle'); });
}

void WebPlatform::noteBreakRecorded() {
    MAIN_THREAD_ASYNC_EM_ASM({ kalmeronPage.noteProgram(Module, 'breakRecorded'); });
}

void WebPlatform::noteReport(std::string_view report) {
    // Waits for the page to copy the text, which lives no longer than the call.
    MAIN_THREAD_EM_ASM({ kalmeronPage.noteProgram(Module, 'report', { report: UTF8ToString($0, $1) }); },
                       report.data(), report.size());
}

void WebPlatform::noteEntry(float value) {
    {
        std::lock_guard hold(entriesLock_);
        entries_.push_back(value);
    }
    MAIN_THREAD_ASYNC_EM_ASM({ kalmeronPage.noteEntry($0); }, value);
}

std::optional<WindowCommand> WebPlatform::takeKey(const DomKey& key) {
    std::optional<WindowCommand> command = routeKeyEvent(keyboard_, keyEventOf(key), router_);
    if (auto text = textEventOf(key); text && !command) routeKeyEvent(keyboard_, *text, router_);
    return command;
}

void WebPlatform::takeBreakButton() {
    router_.route(breakStroke);
}

void WebPlatform::endRun() {
    ending_.endNow();
}

void WebPlatform::saveScreen() {
    const FrameBuffer* frame = frame_.load();
    if (!frame) return;
    // One read of the frame, shown and saved: the two agree even mid-draw.
    shown_.resize(frameWidth * frameHeight);
    for (int y = 0; y < frameHeight; ++y)
        for (int x = 0; x < frameWidth; ++x) shown_[y * frameWidth + x] = frame->at(x, y) & 15;
    EM_ASM({ kalmeronPage.paintAttributes($0); }, shown_.data());
    // The page's own file system numbers the files as a folder would.
    std::vector<float> entries;
    {
        std::lock_guard hold(entriesLock_);
        entries = entries_;
    }
    std::optional<std::string> name = saveScreenFile(AT_FDCWD, shown_.data(), palette_, screenTexts(entries, entryText_));
    EM_ASM({ kalmeronPage.download(UTF8ToString($0)); }, name ? name->c_str() : "");
}

}  // namespace kalmeron
