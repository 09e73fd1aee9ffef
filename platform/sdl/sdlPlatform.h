#pragma once
// The real machine: an SDL window for the graphics screen, the terminal the
// program was started from for the text screen, SIGINT and the window's
// close button for the break key. SDL lives on the process's main thread;
// the program runs on a thread of its own and asks the main thread for
// anything that touches the window.
#include <atomic>
#include <chrono>
#include <deque>
#include <string>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/keyRouter.h"
#include "platform/platform.h"
#include "platform/runEnding.h"
#include "platform/sdl/bell.h"
#include "platform/sdl/mainThreadTasks.h"
#include "platform/keyboard/pcKeyboard.h"
#include "platform/png/screenFile.h"
#include "platform/sdl/screenPresenter.h"
#include "platform/sdl/terminalKeyboard.h"
#include "platform/sdl/windowTitle.h"
#include "platform/terminal/lineReader.h"
#include "platform/terminal/terminal.h"

struct SDL_Window;
struct SDL_Rect;
struct SDL_Surface;
union SDL_Event;

namespace kalmeron {

// Threads (docs/threads.md is the map of them all). The main thread, the one
// that calls run, owns SDL, the window, the presenter, the title, the PC
// keyboard and the entries still to type. The program thread runs `program`
// and makes the Platform calls. The signal and terminal keys threads bring
// strokes, and the signal thread hands the terminal back and takes it again.
//
// What holds:
// - blockTerminalSignals runs before any thread starts, so that every one
//   inherits the mask and the signal thread's sigwait alone takes them.
// - SDL is called on the main thread alone; from elsewhere only wake's
//   SDL_PushEvent, which SDL allows. The program thread reaches the window
//   through tasks_: runAndWait when it must know the outcome (the window
//   opened or closed), post when not (the title's state).
// - Every stroke takes router_, on whichever thread brings it; its routed
//   notice wakes the main thread to look again, and that is all the other
//   threads do to the main thread.
// - The program's end comes down the task list (endProgram): the main thread
//   sees it once every task posted before it has run.
// - waitWithWindow reads programWaiting_ before the frame's dirty flag, so
//   a frame drawn just before the program blocked is shown before the main
//   thread sleeps for good.
// - record_ is written by the program thread (all but the saved files) and the main
//   thread (saved files), and read only once run has joined both; but for
//   its entries, which Print Screen reads on the main thread under
//   entriesLock_.
// - terminalKeyboard_ is the last member: its thread stops before the
//   router and the terminal it reads into go.
//
// Mistakes to avoid:
// - runAndWait on the main thread (from a task or an event handler): it
//   waits for itself for ever.
// - Holding a lock across runAndWait, or taking in a task a lock the program
//   thread may hold while it waits: each thread then waits on the other.
// - Touching the key queue from its wait observer, which runs under the
//   queue's lock.
// - Calling SDL on the program thread, even once: the window system's
//   connection is the main thread's.
// - Starting a thread before blockTerminalSignals, or handling SIGINT and its
//   kind anywhere but the signal watch: a SIGINT would miss the break's road,
//   a SIGTERM the terminal's hand-back.
class SdlPlatform final : public Platform {
public:
    SdlPlatform();
    ~SdlPlatform() override;
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    // Call on the main thread: runs `program` on its own thread, serves the
    // window until it returns, gives the terminal back and returns its status;
    // 1, with a line on standard error, when the threads or descriptors the
    // run needs cannot be had.
    int run(std::function<int()> program);

    // Before run: entries typed at the prompts for the user, each followed
    // by Enter, by the road the window's keys take, once the window shows
    // the first prompt (read as the first lines of standard input instead,
    // when that is not a terminal).
    void typeEntries(std::vector<std::string> entries);
    // Before run: how the program writes its entries, so that Print Screen's
    // pictures name the five numbers once they are in. Without it they don't.
    void writeEntriesWith(EntryText entryText) { entryText_ = entryText; }

    // What the run did, for a line that records it. Read once run returned.
    struct RunRecord {
        std::vector<float> entries;           // every entry accepted, in order
        std::string report;                   // "*Break*" or the error's line
        std::string cause;                    // a run-time error's, where it is known
        bool pictureDone = false;             // the picture was complete before the end
        std::vector<std::string> savedFiles;  // by Print Screen, in order
    };
    const RunRecord& runRecord() const { return record_; }

    // Platform: on the program thread.
    bool inputIsConsole() const override;
    bool outputIsConsole() const override;
    void writeOutput(std::string_view bytes) override;
    void clearTextScreen() override;
    bool openGraphics(const FrameBuffer& frame, const Rgb (&palette)[16]) override;
    void closeGraphics() override;
    void bell() override;
    KeyQueue& keyQueue() override;
    void setKeyWatcher(KeyWatcher watcher) override;
    std::optional<std::string> readInputLine(const std::function<void()>& onEvent) override;
    void showRunState(bool pictureDone, bool paused) override;
    void noteReturnWait() override;
    void noteEntry(float value) override;
    void noteReport(std::string_view report) override;
    void noteErrorCause(std::string_view cause) override;

private:
    using Clock = std::chrono::steady_clock;

    int cannotStart();  // says why the run cannot go on; its exit status

    // Any thread.
    void signalInputInterrupt();

    // Main thread only.
    void serve();
    void typeDueKey();
    int msUntilTypedKey() const;  // -1 when nothing is to be typed
    void waitWithWindow();
    void handleEvent(const SDL_Event& event);
    void runCommand(WindowCommand command);
    void toggleFullScreen();
    void saveScreen();
    bool createWindow(const FrameBuffer& frame, const Rgb (&palette)[16]);
    void fitWindowToDesktop();
    void destroyWindow();
    // The presenter's target: the window's surface, and its drawing onto the screen.
    SDL_Surface* windowSurface();
    void updateWindow(const SDL_Rect* area);

    Terminal terminal_;
    LineReader input_;
    MainThreadTasks tasks_;  // before the router, whose notices wake the main thread
    // Every stroke's road. One it swallows may have left an event for the
    // program's poll: a line being read from standard input must not keep it
    // waiting. After any, the main thread looks again at what to show.
    KeyRouter router_{{.swallowed = [this] { signalInputInterrupt(); }, .routed = [this] { tasks_.wake(); }}};
    RunEnding ending_{router_};
    PcKeyboard keyboard_{/*quitKey=*/true};
    std::optional<Bell> bell_;

    std::atomic<bool> sdlStarted_{false};  // the program thread asks for a window only while SDL runs
    int inputInterrupt_ = -1;  // an eventfd: a stroke was swallowed while a line was awaited
    std::string noWindowReason_;  // why no window opens, for standard error
    std::string startProblem_;    // why the run cannot start, if it cannot

    // Set by the key queue while the program thread is blocked on it: the
    // frame cannot change, so nothing needs to tick.
    std::atomic<bool> programWaiting_{false};

    // Main thread only: the window, what it shows and what its title says.
    SDL_Window* window_ = nullptr;
    ScreenPresenter presenter_{{.surface = [this] { return windowSurface(); },
                                .update = [this](const SDL_Rect* area) { updateWindow(area); }}};
    WindowTitle title_;

    std::deque<PcKey> keysToType_;        // main thread: the command line's entries
    Clock::time_point nextTypedKey_{};
    std::deque<std::string> linesToRead_;  // program thread: the same, as lines
    bool noScreen_ = false;                // program thread: the window did not open
    RunRecord record_;  // entries and report from the program thread, files from main
    std::mutex entriesLock_;  // record_.entries, while the run goes on
    EntryText entryText_ = nullptr;
    // Last, so that it stops before what it reads and feeds goes.
    std::optional<TerminalKeyboard> terminalKeyboard_;
};

}  // namespace kalmeron
