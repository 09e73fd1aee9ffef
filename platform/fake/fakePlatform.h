#pragma once
// A scripted stand-in for the PC: keys and lines in; frame, console bytes
// and bells out. The program runs on the test's own thread.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/keyRouter.h"
#include "platform/platform.h"
#include "platform/runEnding.h"

namespace kalmeron {

class FakePlatform : public Platform {
public:
    FakePlatform();

    // What the scripted user does, in order. Each step is typed the moment
    // the program next waits for input; once the script is spent, a wait
    // throws KeyQueueClosed and the test regains control.
    void type(std::vector<KeyStroke> strokes);
    void typeKeys(std::vector<PcKey> keys);
    void typeText(std::string_view text);  // every byte a character key
    // A step that is neither keys nor lines (the window closed, a signal).
    void then(std::function<void()> action);
    // When set, a spent script leaves the program waiting (for strokes from
    // another thread) until finish() is called.
    bool holdOpen = false;
    void finish();
    // Strokes made right after start-up, before the program's first line.
    void typeAhead(std::vector<KeyStroke> strokes);
    // Runs `action` on the program thread right after the first drawing at
    // which `reached()` holds (the frame's drawing hook), then never again.
    // What the user does at a defined point of the picture, which no timing
    // on another thread can promise. Set before the program starts; both
    // run on its thread.
    void afterDrawing(std::function<bool()> reached, std::function<void()> action);

    // Settings of the machine.
    bool graphicsAvailable = true;
    bool stdinIsConsole = true;
    bool stdoutIsConsole = true;
    // Read when standard input is not the console. Once they are spent the
    // input stays silent while the script goes on, and ends with it.
    std::vector<std::string> inputLines;

    // What came out.
    std::string output;                  // standard output (and the text screen)
    int textScreenClears = 0;
    int bells = 0;
    bool graphicsOpen = false;
    std::vector<uint8_t> shownFrame;     // the frame as it was when the window closed
    std::vector<uint8_t> frame() const;  // the frame now
    Rgb palette[16]{};

    // Platform
    bool inputIsConsole() const override { return stdinIsConsole; }
    bool outputIsConsole() const override { return stdoutIsConsole; }
    void writeOutput(std::string_view bytes) override { output.append(bytes); }
    void clearTextScreen() override { ++textScreenClears; }
    bool openGraphics(const FrameBuffer& frame, const Rgb (&palette)[16]) override;
    void closeGraphics() override;
    void bell() override { ++bells; }
    KeyQueue& keyQueue() override { return router_.queue(); }
    void setKeyWatcher(KeyWatcher watcher) override;
    std::optional<std::string> readInputLine(const std::function<void()>& onEvent) override;
    // Called on the program's thread; the test reads on its own.
    void showRunState(bool pictureDone, bool paused) override;
    using RunState = std::pair<bool, bool>;  // picture done, paused
    std::vector<RunState> runStates() const;  // every state shown, in order
    // Waits (up to a minute: slow builds draw slowly) until `state` has been shown.
    bool waitForRunState(RunState state) const;

    // Shows a stroke to the watcher and queues what passes, by the road the
    // real platform's strokes take. Safe to call from another thread while
    // the program runs (the real platform thread does).
    void deliver(const KeyStroke& stroke) { router_.route(stroke); }
    bool scriptSpent() const { return script_.empty(); }

    // The endings from outside the keyboard, as the real platform has them:
    // the window's close button, the terminal's interrupt signal. Any thread.
    void pressCloseButton() { ending_.endNow(); }
    void interruptSignal() { ending_.interrupt(); }
    void noteReturnWait() override { ending_.noteReturnWait(); }

private:
    bool feedNextStep();
    void takeNextStep();
    void drawingTurn();  // every drawing's, on the program thread

    // Set when the watcher swallows a stroke, taken by a line's wait: what
    // the real platform's eventfd is to its reader of standard input.
    std::atomic<bool> strokeSwallowed_{false};
    KeyRouter router_{{.swallowed = [this] { strokeSwallowed_.store(true); }}};
    mutable std::mutex frameMutex_;  // the frame is read from test threads
    const FrameBuffer* frame_ = nullptr;
    mutable std::mutex runStateMutex_;
    mutable std::condition_variable runStateShown_;
    std::vector<RunState> runStates_;
    std::deque<std::function<void()>> script_;
    RunEnding ending_{router_};
    std::vector<KeyStroke> typeAhead_;
    size_t nextLine_ = 0;
    std::function<bool()> drawingReached_;
    std::function<void()> drawingAction_;
};

// A press of a key that yields `key`, as the keyboard would send it.
KeyStroke pressOf(PcKey key);
KeyStroke ctrlBreak();
KeyStroke ctrlNumLock();
std::vector<PcKey> keysOf(std::string_view text);

}  // namespace kalmeron
