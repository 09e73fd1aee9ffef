#pragma once
// The real machine: an SDL window for the graphics screen, the terminal the
// program was started from for the text screen, SIGINT and the window's
// close button for the break key. SDL lives on the process's main thread;
// the program runs on a thread of its own and asks the main thread for
// anything that touches the window.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/KeyRouter.h"
#include "platform/Platform.h"
#include "platform/RunEnding.h"
#include "platform/sdl/bell.h"
#include "platform/sdl/pcKeyboard.h"
#include "platform/sdl/terminalKeyboard.h"
#include "platform/terminal/lineReader.h"
#include "platform/terminal/terminal.h"

struct SDL_Window;
union SDL_Event;

namespace kalmeron {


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

    // What the run did, for a line that records it. Read once run returned.
    struct RunRecord {
        std::vector<float> entries;           // every entry accepted, in order
        std::string report;                   // "*Break*" or the error's line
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
    void showReturnWait() override;
    void noteEntry(float value) override;
    void noteReport(std::string_view report) override;

private:
    using Clock = std::chrono::steady_clock;
    static constexpr auto framePeriod = std::chrono::microseconds(1'000'000 / 60);  // at most 60 presents a second

    int cannotStart();  // says why the run cannot go on; its exit status

    // Any thread.
    void wake();
    void signalInputInterrupt();
    void onMainThread(std::function<void()> task);  // not on the main thread: it waits for it
    void postToMainThread(std::function<void()> task);  // without waiting

    // Main thread only.
    void serve();
    bool runTasks();  // false once the program has ended
    void waitWithoutWindow();
    void typeDueKey();
    int msUntilTypedKey() const;  // -1 when nothing is to be typed
    void showTitle();
    void waitWithWindow();
    void handleEvent(const SDL_Event& event);
    void runCommand(WindowCommand command);
    void toggleFullScreen();
    void saveScreen();
    void showNotice(std::string notice);
    void endNoticeIfDue();
    int msUntilNoticeEnds() const;  // -1 when no notice shows
    bool createWindow(const FrameBuffer& frame, const Rgb (&palette)[16]);
    void fitWindowToDesktop();
    void destroyWindow();
    void presentIfDue();
    RowSpan uploadWholeFrame();
    RowSpan upload(RowSpan rows);  // the frame's rows into shown_; returns them
    void show(RowSpan rows);        // those rows of shown_, or all of it after redrawNeeded_

    Terminal terminal_;
    LineReader input_;
    // Every stroke's road. One it swallows may have left an event for the
    // program's poll: a line being read from standard input must not keep it
    // waiting. After any, the main thread looks again at what to show.
    KeyRouter router_{{.swallowed = [this] { signalInputInterrupt(); }, .routed = [this] { wake(); }}};
    RunEnding ending_{router_};
    PcKeyboard keyboard_{/*quitKey=*/true};
    std::optional<Bell> bell_;

    std::atomic<bool> sdlStarted_{false};  // SIGINT may arrive before SDL is up
    uint32_t wakeEventType_ = 0;

    // Wakes the main thread while there is no window (SDL's own wait would
    // poll then): a byte in this pipe.
    int wakeRead_ = -1, wakeWrite_ = -1;
    int inputInterrupt_ = -1;  // an eventfd: a stroke was swallowed while a line was awaited
    std::string noWindowReason_;  // why no window opens, for standard error
    std::string startProblem_;    // why the run cannot start, if it cannot

    std::mutex mutex_;  // guards the three below
    std::deque<std::function<void()>> tasks_;
    std::string titleState_;  // main thread: what the title adds to the name
    bool programEnded_ = false;
    int status_ = 0;

    // Set by the key queue while the program thread is blocked on it: the
    // frame cannot change, so nothing needs to tick.
    std::atomic<bool> programWaiting_{false};

    SDL_Window* window_ = nullptr;
    const FrameBuffer* frame_ = nullptr;
    Rgb palette_[16]{};
    uint32_t colours_[16]{};
    std::vector<uint8_t> shown_;  // the attributes last uploaded: what the window shows
    std::vector<int> shownColumns_;     // the frame column each column of the picture shows
    std::vector<uint32_t> shownRow_;    // one row of the picture in ARGB, on its way to the window
    std::string notice_;           // shown in the title instead of the run state, for a while
    Clock::time_point noticeEnd_{};
    bool redrawNeeded_ = false;  // the window system lost or resized the picture
    Clock::time_point lastPresent_{};

    std::deque<PcKey> keysToType_;        // main thread: the command line's entries
    Clock::time_point nextTypedKey_{};
    std::deque<std::string> linesToRead_;  // program thread: the same, as lines
    bool noScreen_ = false;                // program thread: the window did not open
    RunRecord record_;  // entries and report from the program thread, files from main
    // Last, so that it stops before what it reads and feeds goes.
    std::optional<TerminalKeyboard> terminalKeyboard_;
};

}  // namespace kalmeron
