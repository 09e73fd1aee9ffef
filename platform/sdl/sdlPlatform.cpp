#include "platform/sdl/sdlPlatform.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

#include "platform/sdl/lostWakeUps.h"
#include "platform/sdl/sdlKeyEvent.h"
#include "platform/quotedArgument.h"
#include "platform/terminal/signalWatch.h"

namespace kalmeron {

namespace {

// The command line's entries are typed as a quick hand would type them, so
// that they are seen at their prompts.
constexpr auto typingLead = std::chrono::milliseconds(400);
constexpr auto typingPace = std::chrono::milliseconds(40);

// On the terminal while the window is open: it looks idle, yet it is a keyboard.
constexpr std::string_view terminalNote = "kalmeron: typing here types into the window; Ctrl+Q there ends the run.";

// SDL falls back to these when there is no display at all: a window there
// would be seen by nobody, so they count as no graphics screen.
bool isHeadlessDriver(const char* driver) {
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

std::string displayVariable(const char* name) {
    const char* value = std::getenv(name);
    return value ? quotedArgument(value) : "unset";
}

// With no session bus named, libdbus (behind SDL's screen saver and input
// method support) would start one, running whatever dbus-launch comes first
// on PATH. The user's own bus in the runtime directory is still found.
void neverLaunchSessionBus() {
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS")) return;
    std::string address = "disabled:";
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat bus {};
    if (runtime && *runtime) {
        std::string path = std::string(runtime) + "/bus";
        if (stat(path.c_str(), &bus) == 0 && S_ISSOCK(bus.st_mode) && bus.st_uid == getuid())
            address = "unix:path=" + path;
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 0);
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
    if (inputInterrupt_ < 0) startProblem_ = std::string("cannot make an eventfd: ") + std::strerror(errno);
    else startProblem_ = tasks_.problem();
}

SdlPlatform::~SdlPlatform() {
    destroyWindow();
    if (inputInterrupt_ >= 0) close(inputInterrupt_);
}

int SdlPlatform::run(std::function<int()> program) {
    // Without its wake-ups the main thread could sleep through the program's
    // end; without its threads there is no program. Said, not aborted on.
    if (!startProblem_.empty()) return cannotStart();
    // Before any thread exists, so that every thread inherits the mask and
    // only the watch below ever takes these signals.
    blockTerminalSignals();
    terminal_.takeOver();
    // Before the signals' watch, whose job control tells it to look again.
    terminalKeyboard_.emplace(terminal_, router_);
    if (!terminalKeyboard_->problem.empty())
        std::fprintf(stderr, "kalmeron: keys typed into the terminal are not read: %s\n",
                     terminalKeyboard_->problem.c_str());
    std::optional<SignalWatch> signals;
    try {
        signals.emplace([this] { ending_.interrupt(); }, [this](int) { terminal_.handBack(); },
                        [this] {
                            terminal_.suspend();
                            terminalKeyboard_->lookAgain();
                        },
                        [this] {
                            bool awaiting = terminal_.resume();
                            terminalKeyboard_->lookAgain();
                            return awaiting;
                        });
    } catch (const std::system_error& error) {
        terminal_.handBack();
        startProblem_ = std::string("cannot start a thread: ") + error.code().message();
        return cannotStart();
    }

    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Before SDL's own handler, which passes the errors it does not handle
    // on to this one and puts it back to close its connections.
    ignoreLostWakeUps();
    neverLaunchSessionBus();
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
    if (started) tasks_.wakeBySdlEvents(SDL_RegisterEvents(1));
    sdlStarted_.store(started);
    bell_.emplace();
    restoreStandardError(savedError);
    router_.queue().setWaitObserver([this](bool waiting) {
        // Runs under the queue's lock: no touching the queue from here.
        programWaiting_.store(waiting);
        tasks_.wake();
    });

    // One program a view: each starts afresh once the last has ended and
    // been joined, in the same window.
    for (;;) {
        std::thread programThread;
        try {
            programThread = std::thread([&] { tasks_.endProgram(program()); });
        } catch (const std::system_error& error) {
            startProblem_ = std::string("cannot start a thread: ") + error.code().message();
        }
        if (!programThread.joinable()) break;
        serve();
        programThread.join();
        // A view left before its five entries were in drew nothing: no line of its own.
        if (!nextRun_ || record_.entries.size() >= 5) records_.push_back(record_);
        if (!nextRun_ || noScreen_) break;
        beginNextRun();
    }
    signals.reset();
    terminalKeyboard_.reset();

    destroyWindow();
    router_.queue().setWaitObserver(nullptr);
    bell_.reset();
    tasks_.stopSdlEvents();
    if (sdlStarted_.exchange(false)) SDL_Quit();
    terminal_.handBack();
    if (!startProblem_.empty()) return cannotStart();
    // A run that never had a screen failed, whatever its report.
    return noScreen_ ? 1 : tasks_.status();
}

void SdlPlatform::beginNextRun() {
    std::vector<std::string> entries = std::move(*nextRun_);
    nextRun_.reset();
    tasks_.startProgram();
    router_.startAfresh();
    ending_.startAfresh();
    {
        std::lock_guard hold(entriesLock_);
        record_ = {};
    }
    explorerRun_ = true;
    scanStarted_ = pictureDone_ = false;
    keysToType_.clear();
    linesToRead_.clear();
    typeEntries(std::move(entries));
    title_.setRunState("");
    title_.setReadout("");
}

void SdlPlatform::typeEntries(std::vector<std::string> entries) {
    if (!terminal_.inputIsTerminal()) {
        linesToRead_.assign(entries.begin(), entries.end());
        return;
    }
    for (const std::string& entry : entries) {
        for (char c : entry) keysToType_.push_back(PcKey::character(static_cast<uint8_t>(c)));
        keysToType_.push_back(PcKey::character('\r'));
    }
}

int SdlPlatform::cannotStart() {
    std::fprintf(stderr, "kalmeron: %s\n", printableText(startProblem_).c_str());
    return 1;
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
    if (sdlStarted_) tasks_.runAndWait([&] {
        const bool fresh = !window_;
        opened = createWindow(frame, palette);
        if (!opened) noWindowReason_ = SDL_GetError();
        // The first prompt shows for a moment before the entries are typed at it.
        if (opened && fresh) nextTypedKey_ = Clock::now() + typingLead;
    });
    // The report says only that the screen did not open; this says why.
    // SDL's own words may name the display as the user gave it.
    if (!opened)
        std::fprintf(stderr, "kalmeron: cannot open a window: %s\n", printableText(noWindowReason_).c_str());
    if (opened && terminalKeyboard_ && terminalKeyboard_->problem.empty()) terminal_.showNote(terminalNote);
    noScreen_ = !opened;
    return opened;
}

void SdlPlatform::closeGraphics() {
    // A run that ends for the next view keeps the window, and its picture
    // under the preview, for the next.
    if (sdlStarted_) tasks_.runAndWait([this] {
        if (nextRun_) presenter_.close();
        else destroyWindow();
    });
    terminal_.clear();
}

void SdlPlatform::bell() {
    if (bell_) bell_->ring();
}

KeyQueue& SdlPlatform::keyQueue() {
    return router_.queue();
}

void SdlPlatform::setKeyWatcher(KeyWatcher watcher) {
    router_.setWatcher(std::move(watcher));
}

void SdlPlatform::signalInputInterrupt() {
    if (inputInterrupt_ >= 0) [[maybe_unused]] ssize_t ignored = eventfd_write(inputInterrupt_, 1);
}

std::optional<std::string> SdlPlatform::readInputLine(const std::function<void()>& onEvent) {
    if (!linesToRead_.empty()) {
        std::string line = std::move(linesToRead_.front());
        linesToRead_.pop_front();
        return line;
    }
    return input_.next(inputInterrupt_, onEvent);
}

void SdlPlatform::noteEntry(float value) {
    size_t count;
    {
        std::lock_guard hold(entriesLock_);
        record_.entries.push_back(value);
        count = record_.entries.size();
    }
    // The fifth: the picture is being drawn from now on.
    if (count == 5) tasks_.post([this] {
        scanStarted_ = true;
        presenter_.followScan();
    });
}

void SdlPlatform::noteReport(std::string_view report) {
    record_.report = report;
}

void SdlPlatform::noteErrorCause(std::string_view cause) {
    record_.cause = cause;
}

void SdlPlatform::showRunState(bool pictureDone, bool paused) {
    if (pictureDone) record_.pictureDone = true;
    ending_.noteRunState(paused);
    std::string state = paused ? " - paused" : pictureDone ? " - done" : "";
    tasks_.post([this, state, pictureDone] {
        title_.setRunState(state);
        pictureDone_ = pictureDone;
        if (pictureDone && !nextRun_) presenter_.dropUnder();
    });
}

void SdlPlatform::noteReturnWait() {
    ending_.noteReturnWait();
    // The run is over: what was still to be typed is not the key it waits for.
    tasks_.post([this] {
        keysToType_.clear();
        // A run that ended on its own shows how.
        if (!nextRun_) presenter_.dropUnder();
    });
}

void SdlPlatform::serve() {
    while (tasks_.runAll()) {
        if (window_)
            waitWithWindow();
        else
            tasks_.waitWithoutWindow();
    }
}

void SdlPlatform::typeDueKey() {
    // A gesture's entries all at once, once the program waits for its first
    // key: it takes them as fast as it can.
    if (explorerRun_ && programWaiting_.load() && presenter_.isOpen()) {
        while (!keysToType_.empty()) {
            KeyStroke press;
            press.pcKey = keysToType_.front();
            keysToType_.pop_front();
            router_.route(press);
        }
        return;
    }
    if (explorerRun_ || keysToType_.empty() || Clock::now() < nextTypedKey_) return;
    // As a press of the key: the watcher sees it, as it sees the window's.
    KeyStroke press;
    press.pcKey = keysToType_.front();
    keysToType_.pop_front();
    router_.route(press);
    nextTypedKey_ = Clock::now() + typingPace;
}

int SdlPlatform::msUntilTypedKey() const {
    if (keysToType_.empty() || explorerRun_) return -1;
    auto left = std::chrono::ceil<std::chrono::milliseconds>(nextTypedKey_ - Clock::now()).count();
    return static_cast<int>(std::max<decltype(left)>(0, left));
}

void SdlPlatform::waitWithWindow() {
    // Waiting first, then dirty: a frame drawn before the program blocked is
    // seen here and shown before the loop sleeps.
    bool waiting = programWaiting_.load();
    int timeout = presenter_.msUntilDue(waiting);  // milliseconds; -1 waits for an event
    if (int noticeLeft = title_.msUntilNoticeEnds(); noticeLeft >= 0 && (timeout < 0 || noticeLeft < timeout))
        timeout = noticeLeft;
    if (int typing = msUntilTypedKey(); typing >= 0 && (timeout < 0 || typing < timeout)) timeout = typing;
    if (explorerRun_ && !keysToType_.empty() && waiting) timeout = 0;
    SDL_Event event;
    int got = timeout < 0 ? SDL_WaitEvent(&event) : timeout == 0 ? SDL_PollEvent(&event)
                                                                   : SDL_WaitEventTimeout(&event, timeout);
    while (got) {
        handleEvent(event);
        got = SDL_PollEvent(&event);
    }
    takeWheel();  // the batch's notches as one zoom
    title_.endNoticeIfDue();
    typeDueKey();
    presenter_.presentIfDue();
}

void SdlPlatform::handleEvent(const SDL_Event& event) {
    if (handleMouse(event)) return;
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT: {
        if (std::optional<KeyEvent> key = keyEventOf(event))
            if (std::optional<WindowCommand> command = routeKeyEvent(keyboard_, *key, router_)) runCommand(*command);
        break;
    }
    case SDL_QUIT:  // the last window closed (after its own close event)
        endForGood();
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            endForGood();
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            presenter_.redrawAll();
            break;
        }
        break;
    }
}

void SdlPlatform::runCommand(WindowCommand command) {
    switch (command) {
    case WindowCommand::toggleFullScreen: toggleFullScreen(); break;
    case WindowCommand::saveScreen: saveScreen(); break;
    case WindowCommand::quit: endForGood(); break;
    }
}

void SdlPlatform::endForGood() {
    nextRun_.reset();  // no view after this one
    drag_.reset();
    ending_.endNow();
}

}  // namespace kalmeron
