#include "platform/sdl/SdlPlatform.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <poll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

#include "platform/sdl/pictureScale.h"
#include "platform/sdl/screenFile.h"
#include "platform/sdl/windowIcon.h"
#include "platform/terminal/signalWatch.h"

namespace {

constexpr auto framePeriod = std::chrono::milliseconds(16);  // about 60 Hz
constexpr auto noticeTime = std::chrono::seconds(3);         // a saved screen's name in the title

// SIGINT and the close button are the break combination: a Ctrl+Break.
constexpr KeyStroke breakStroke{PhysicalKey::scrollLock, false, true, false, false, std::nullopt};

// The desktop's usable area in logical units (the whole display when the
// window system does not say).
PixelSize usableArea(int display) {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0 && SDL_GetDisplayBounds(display, &usable) != 0)
        return {frameWidth, frameHeight};
    return {usable.w, usable.h};
}

// SDL falls back to these when there is no display at all: a window there
// would be seen by nobody, so they count as no graphics screen.
bool isHeadlessDriver(const char* driver) {
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

std::string displayVariable(const char* name) {
    const char* value = std::getenv(name);
    return value ? "'" + std::string(value) + "'" : "unset";
}

int quietStandardError() {
    int saved = dup(STDERR_FILENO);
    int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nowhere >= 0) {
        dup2(nowhere, STDERR_FILENO);
        close(nowhere);
    }
    return saved;
}

void restoreStandardError(int saved) {
    if (saved < 0) return;
    dup2(saved, STDERR_FILENO);
    close(saved);
}

}  // namespace

SdlPlatform::SdlPlatform() : input_(STDIN_FILENO) {
    inputInterrupt_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
        wakeRead_ = ends[0];
        wakeWrite_ = ends[1];
    }
}

SdlPlatform::~SdlPlatform() {
    destroyWindow();
    if (wakeRead_ >= 0) close(wakeRead_);
    if (wakeWrite_ >= 0) close(wakeWrite_);
    if (inputInterrupt_ >= 0) close(inputInterrupt_);
}

int SdlPlatform::run(std::function<int()> program) {
    // Before any thread exists, so that every thread inherits the mask and
    // only the watch below ever takes these signals.
    blockTerminalSignals();
    terminal_.takeOver();
    std::optional<SignalWatch> signals;
    signals.emplace([this] { deliverStroke(breakStroke); }, [this](int) { terminal_.handBack(); });

    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Probing for a display and a sound device makes libraries complain on
    // standard error (no Wayland runtime, no sound card); nothing else runs
    // yet, so their noise can go nowhere instead of onto the terminal.
    int savedError = quietStandardError();
    bool started = SDL_Init(SDL_INIT_VIDEO) == 0;
    if (!started) noWindowReason_ = SDL_GetError();
    if (started && isHeadlessDriver(SDL_GetCurrentVideoDriver())) {
        noWindowReason_ = std::string("no display answers (DISPLAY=") + displayVariable("DISPLAY") +
                          ", WAYLAND_DISPLAY=" + displayVariable("WAYLAND_DISPLAY") + "); SDL fell back to its " +
                          SDL_GetCurrentVideoDriver() + " driver";
        SDL_Quit();
        started = false;
    }
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        noWindowReason_ = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    if (started) wakeEventType_ = SDL_RegisterEvents(1);
    sdlStarted_.store(started);
    bell_.emplace();
    restoreStandardError(savedError);
    keys_.setWaitObserver([this](bool waiting) {
        // Runs under the queue's lock: no touching the queue from here.
        programWaiting_.store(waiting);
        wake();
    });

    std::thread programThread([&] {
        int status = program();
        {
            std::lock_guard lock(mutex_);
            status_ = status;
            programEnded_ = true;
        }
        wake();
    });
    serve();
    programThread.join();
    signals.reset();

    destroyWindow();
    keys_.setWaitObserver(nullptr);
    bell_.reset();
    if (sdlStarted_.exchange(false)) SDL_Quit();
    terminal_.handBack();
    return status_;
}

bool SdlPlatform::inputIsConsole() const {
    return terminal_.inputIsTerminal();
}

bool SdlPlatform::outputIsConsole() const {
    return terminal_.outputIsTerminal();
}

void SdlPlatform::writeOutput(std::string_view bytes) {
    writeAllToOutput(bytes);
}

void SdlPlatform::clearTextScreen() {
    terminal_.clear();
}

bool SdlPlatform::openGraphics(const FrameBuffer& frame, const Rgb (&palette)[16]) {
    bool opened = false;
    if (sdlStarted_) onMainThread([&] {
        opened = createWindow(frame, palette);
        if (!opened) noWindowReason_ = SDL_GetError();
    });
    // The report says only that the screen did not open; this says why.
    if (!opened) std::fprintf(stderr, "kalmeron: cannot open a window: %s\n", noWindowReason_.c_str());
    return opened;
}

void SdlPlatform::closeGraphics() {
    if (sdlStarted_) onMainThread([this] { destroyWindow(); });
    terminal_.clear();
}

void SdlPlatform::bell() {
    if (bell_) bell_->ring();
}

KeyQueue& SdlPlatform::keyQueue() {
    return keys_;
}

void SdlPlatform::setKeyWatcher(KeyWatcher watcher) {
    std::lock_guard lock(watcherMutex_);
    if (!watcher) {
        watcher_ = nullptr;
        return;
    }
    // A swallowed stroke may have left an event for the program's poll: a
    // line being read from standard input must not keep it waiting.
    watcher_ = [this, watcher = std::move(watcher)](const KeyStroke& stroke) {
        bool swallowed = watcher(stroke);
        if (swallowed && inputInterrupt_ >= 0) [[maybe_unused]] ssize_t ignored = eventfd_write(inputInterrupt_, 1);
        return swallowed;
    };
}

std::optional<std::string> SdlPlatform::readInputLine(const std::function<void()>& onEvent) {
    return input_.next(inputInterrupt_, onEvent);
}

void SdlPlatform::wake() {
    // A full pipe already holds a wake-up.
    if (wakeWrite_ >= 0) [[maybe_unused]] ssize_t ignored = write(wakeWrite_, "", 1);
    if (sdlStarted_) {
        SDL_Event event{};
        event.type = wakeEventType_;
        SDL_PushEvent(&event);
    }
}

void SdlPlatform::onMainThread(std::function<void()> task) {
    std::packaged_task<void()> packaged(std::move(task));
    std::future<void> done = packaged.get_future();
    {
        std::lock_guard lock(mutex_);
        tasks_.emplace_back([&packaged] { packaged(); });
    }
    wake();
    done.get();
}

void SdlPlatform::postToMainThread(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    wake();
}

void SdlPlatform::showRunState(bool pictureDone, bool paused) {
    std::string state = paused ? " - paused" : pictureDone ? " - done" : "";
    postToMainThread([this, state] {
        titleState_ = state;
        showTitle();
    });
}

void SdlPlatform::showTitle() {
    if (!window_) return;
    std::string title = notice_.empty() ? "KALMERON" + titleState_ : "KALMERON - " + notice_;
    SDL_SetWindowTitle(window_, title.c_str());
}

void SdlPlatform::showNotice(std::string notice) {
    notice_ = std::move(notice);
    noticeEnd_ = Clock::now() + noticeTime;
    showTitle();
}

void SdlPlatform::endNoticeIfDue() {
    if (notice_.empty() || Clock::now() < noticeEnd_) return;
    notice_.clear();
    showTitle();
}

int SdlPlatform::msUntilNoticeEnds() const {
    if (notice_.empty()) return -1;
    auto left = std::chrono::ceil<std::chrono::milliseconds>(noticeEnd_ - Clock::now()).count();
    return static_cast<int>(std::max<decltype(left)>(0, left));
}

void SdlPlatform::deliverStroke(const KeyStroke& stroke) {
    {
        // Held across the call: once setKeyWatcher returns, the old watcher
        // is never called again.
        std::lock_guard lock(watcherMutex_);
        bool swallowed = watcher_ && watcher_(stroke);
        if (!swallowed && stroke.pcKey) keys_.push(*stroke.pcKey);
    }
    // The watcher may have changed what the program shows next.
    wake();
}

void SdlPlatform::serve() {
    while (runTasks()) {
        if (window_)
            waitWithWindow();
        else
            waitWithoutWindow();
    }
}

bool SdlPlatform::runTasks() {
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard lock(mutex_);
            if (tasks_.empty()) return !programEnded_;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
    }
}

void SdlPlatform::waitWithoutWindow() {
    // While no window is open the terminal is the keyboard: without a display
    // the report's "any key" could otherwise never be pressed.
    int keyboard = terminalKeysEnded_ ? -1 : terminal_.keyboardFd();
    pollfd ready[2] = {{wakeRead_, POLLIN, 0}, {keyboard, POLLIN, 0}};
    if (poll(ready, keyboard >= 0 ? 2 : 1, -1) < 0) return;
    char drained[64];
    while (read(wakeRead_, drained, sizeof drained) > 0) {
    }
    if (keyboard >= 0 && ready[1].revents) takeTerminalKeys();
}

void SdlPlatform::takeTerminalKeys() {
    uint8_t bytes[64];
    ssize_t got = read(terminal_.keyboardFd(), bytes, sizeof bytes);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (got <= 0) {
        terminalKeysEnded_ = true;  // hung up: nothing more will come
        return;
    }
    for (ssize_t i = 0; i < got; ++i) {
        KeyStroke press;
        press.pcKey = PcKey::character(bytes[i]);
        deliverStroke(press);
    }
}

void SdlPlatform::waitWithWindow() {
    // Waiting first, then dirty: a frame drawn before the program blocked is
    // seen here and shown before the loop sleeps.
    bool waiting = programWaiting_.load();
    bool dirty = frame_->dirty.load(std::memory_order_acquire) || redrawNeeded_;
    int timeout = -1;  // milliseconds; -1 waits for an event
    if (dirty) {
        auto untilDue = lastPresent_ + framePeriod - Clock::now();
        timeout = std::max(0, static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(untilDue).count()));
    } else if (!waiting) {
        timeout = static_cast<int>(framePeriod.count());
    }
    if (int noticeLeft = msUntilNoticeEnds(); noticeLeft >= 0 && (timeout < 0 || noticeLeft < timeout))
        timeout = noticeLeft;
    SDL_Event event;
    int got = timeout < 0 ? SDL_WaitEvent(&event) : timeout == 0 ? SDL_PollEvent(&event)
                                                                   : SDL_WaitEventTimeout(&event, timeout);
    while (got) {
        handleEvent(event);
        got = SDL_PollEvent(&event);
    }
    endNoticeIfDue();
    presentIfDue();
}

void SdlPlatform::handleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT: {
        std::optional<WindowCommand> command;
        {
            std::lock_guard lock(watcherMutex_);
            command = keyboard_.handle(event, watcher_, keys_);
        }
        if (command) runCommand(*command);
        break;
    }
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            deliverStroke(breakStroke);
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            redrawNeeded_ = true;
            break;
        }
        break;
    }
}

void SdlPlatform::runCommand(WindowCommand command) {
    switch (command) {
    case WindowCommand::toggleFullScreen: toggleFullScreen(); break;
    case WindowCommand::saveScreen: saveScreen(); break;
    }
}

void SdlPlatform::toggleFullScreen() {
    // The desktop's own mode: no mode switch, the picture placed as in any window.
    bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    redrawNeeded_ = true;
}

void SdlPlatform::saveScreen() {
    // Shown first, so that the file holds exactly what the window shows.
    if (frame_->dirty.exchange(false, std::memory_order_acq_rel)) {
        upload(frame_->takeChangedRows());
        draw();
    }
    std::optional<std::string> name = saveScreenFile(AT_FDCWD, shown_.data(), palette_);
    showNotice(name ? "saved " + *name : "cannot write here");
}

bool SdlPlatform::createWindow(const FrameBuffer& frame, const Rgb (&palette)[16]) {
    for (int i = 0; i < 16; ++i) {
        palette_[i] = palette[i];
        colours_[i] = 0xFF000000u | uint32_t(palette[i].r) << 16 | uint32_t(palette[i].g) << 8 | palette[i].b;
    }
    frame_ = &frame;
    shown_.assign(frameWidth * frameHeight, 0);
    if (window_) {
        uploadWholeFrame();
        draw();
        return true;
    }

    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // Hidden until its size is known: that needs the renderer's pixel density.
    window_ = SDL_CreateWindow("KALMERON", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, frameWidth, frameHeight,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (window_) showWindowIcon(window_);
    if (window_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (window_ && !renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_)
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, frameWidth,
                                     frameHeight);
    if (!texture_) {
        destroyWindow();
        return false;
    }
    fitWindowToDesktop();
    showTitle();
    SDL_ShowWindow(window_);
    SDL_StartTextInput();
    uploadWholeFrame();
    draw();
    return true;
}

void SdlPlatform::fitWindowToDesktop() {
    int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
    int logicalWidth = 0, logicalHeight = 0, pixelWidth = 0, pixelHeight = 0;
    SDL_GetWindowSize(window_, &logicalWidth, &logicalHeight);
    double density = 1;
    if (SDL_GetRendererOutputSize(renderer_, &pixelWidth, &pixelHeight) == 0 && logicalWidth > 0)
        density = double(pixelWidth) / logicalWidth;
    PixelSize size = initialWindowSize(usableArea(display), density);
    SDL_SetWindowSize(window_, size.width, size.height);
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED_DISPLAY(display), SDL_WINDOWPOS_CENTERED_DISPLAY(display));
}

void SdlPlatform::destroyWindow() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) {
        SDL_StopTextInput();
        SDL_DestroyWindow(window_);
    }
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    frame_ = nullptr;
    redrawNeeded_ = false;
    notice_.clear();
}

void SdlPlatform::presentIfDue() {
    auto now = Clock::now();
    if (now < lastPresent_ + framePeriod) return;
    bool changed = frame_->dirty.exchange(false, std::memory_order_acq_rel);
    if (changed) upload(frame_->takeChangedRows());
    if (changed || redrawNeeded_) draw();
}

void SdlPlatform::uploadWholeFrame() {
    // The marks go first: a row drawn from here on is marked again.
    frame_->dirty.exchange(false, std::memory_order_acq_rel);
    frame_->takeChangedRows();
    upload({0, frameHeight - 1});
}

void SdlPlatform::upload(RowSpan rows) {
    // The texture keeps the rows outside the span: only these are read and
    // sent. One read of them, which the program may be drawing into: the
    // texture and a saved screen then agree even on a picture mid-draw.
    if (rows.empty()) return;
    for (int y = rows.first; y <= rows.last; ++y)
        for (int x = 0; x < frameWidth; ++x) shown_[y * frameWidth + x] = frame_->at(x, y) & 15;
    SDL_Rect area{0, rows.first, frameWidth, rows.last - rows.first + 1};
    void* pixels;
    int pitch;
    if (SDL_LockTexture(texture_, &area, &pixels, &pitch) != 0) return;
    for (int y = rows.first; y <= rows.last; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + (y - rows.first) * pitch);
        for (int x = 0; x < frameWidth; ++x) row[x] = colours_[shown_[y * frameWidth + x]];
    }
    SDL_UnlockTexture(texture_);
}

void SdlPlatform::draw() {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    PictureRect place = pictureRect({width, height});
    SDL_Rect picture{place.x, place.y, place.width, place.height};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &picture);
    SDL_RenderPresent(renderer_);
    lastPresent_ = Clock::now();
    redrawNeeded_ = false;
}
