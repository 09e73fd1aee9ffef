#pragma once
// What the run-time keeps for the whole run: the flags the keyboard watcher
// raises, and whether the console is redirected.
#include <atomic>

namespace kalmeron {

class KeyQueue;
class Platform;

struct RunTimeState {
    // Set by the watcher on whichever thread delivers a stroke (main, signal
    // or program), taken by linePoll on the program thread.
    std::atomic<bool> breakPending{false};
    std::atomic<bool> pauseTogglePending{false};
    std::atomic<bool> eventPending{false};
    std::atomic<bool> paused{false};
    bool inputRedirected = false;
    bool outputRedirected = false;
    KeyQueue* keys = nullptr;  // waiters to wake when a flag is raised
    Platform* platform = nullptr;
    bool pictureDone = false;  // the scan is complete
};

// Tells the platform the picture is complete (it may say so in its window).
void notePictureDone(RunTimeState& runTime);
// Tells the platform the finished picture's key wait is over.
void noteIdle(RunTimeState& runTime);

void serviceLinePoll(RunTimeState& runTime);

// Runs before every line of the renderer. One load when nothing is pending;
// relaxed, since the flags publish nothing but themselves (the exchange in
// serviceLinePoll orders what follows).
inline void linePoll(RunTimeState& runTime) {
    if (runTime.eventPending.load(std::memory_order_relaxed)) [[unlikely]]
        serviceLinePoll(runTime);
}

}  // namespace kalmeron
