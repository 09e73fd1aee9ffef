#pragma once
// The terminal's signals, taken on a thread of their own with sigwait rather
// than in handlers, so that what they do may lock and allocate.
#include <atomic>
#include <csignal>
#include <functional>
#include <pthread.h>
#include <thread>

namespace kalmeron {

// Blocks SIGINT, SIGTERM, SIGHUP, SIGTSTP and SIGCONT in the calling thread and every thread it
// starts later, and ignores SIGPIPE (a closed output is not a crash). Call on
// the main thread before any other thread exists.
void blockTerminalSignals();

class SignalWatch {
public:
    // `interrupt` runs on every SIGINT (the terminal's Ctrl+C). On SIGTERM or
    // SIGHUP `terminate` runs with the signal and the process then ends with
    // status 128 + signal. On SIGTSTP (Ctrl+Z) `stop` runs and the process
    // then stops; `resume` runs at the start, on every SIGCONT, and a few
    // times a second for as long as it returns true (it waits for something
    // no signal announces). Each runs on the watch's own thread, one at a time.
    SignalWatch(std::function<void()> interrupt, std::function<void(int)> terminate, std::function<void()> stop,
                std::function<bool()> resume);
    ~SignalWatch();  // stops watching
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

private:
    void watch();

    std::function<void()> interrupt_;
    std::function<void(int)> terminate_;
    std::function<void()> stop_;
    std::function<bool()> resume_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace kalmeron
