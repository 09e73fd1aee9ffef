#pragma once
// The endings that wait for nobody: the window's close button, and the
// terminal's interrupt once a break is already on its way. Each acts as the
// break plus whatever key the program's current wait needs, for as long as
// the run lasts: a prompt, the scan and the idle take the break at their next
// line, a pause is resumed and then broken, and the finished picture's wait
// and "Hit any key" get their key.
#include <mutex>

#include "platform/keyRouter.h"

namespace kalmeron {

class RunEnding {
public:
    // The break stroke goes by `router`, the ending's key to its queue.
    // Every call below may come from any thread.
    explicit RunEnding(KeyRouter& router);

    void endNow();  // the close button, on the main thread
    // The terminal's interrupt (SIGINT): the break key the first time; again
    // while that break is still to be acted on, or once the run waits at
    // "Hit any key", the end at once. On the signal thread.
    void interrupt();

    // What the platform is told: whether the program is paused, and that it
    // waits for the key that hands the console back. On the program thread.
    void noteRunState(bool paused);
    void noteReturnWait();

    // For the next run in the same process, once the last one has ended.
    void startAfresh();

private:
    void endLocked();

    KeyRouter& router_;
    std::mutex mutex_;
    bool ending_ = false;
    bool breakOnItsWay_ = false;  // an interrupt was taken as the break
    bool paused_ = false;
    bool returnWait_ = false;
};

}  // namespace kalmeron
