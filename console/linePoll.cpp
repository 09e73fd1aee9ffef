/*
 * Carries out what the keyboard watcher has only recorded. serviceLinePoll loops until no event is
 * left and the pause is over, or until a break takes it out to reportBreak.
 */
#include "console/runTimeState.h"
#include "console/runTimeError.h"
#include "platform/platform.h"

namespace kalmeron {

void serviceLinePoll(RunTimeState& rt) {
    bool breakNow = false;
    for (;;) {
        bool found = false;
        // Cleared before the flags are read, so a stroke recorded meanwhile raises it again and is
        // not lost.
        if (rt.eventPending.exchange(false, std::memory_order_acq_rel)) {
            // With both flags set, the pause toggles first; the next pass takes the break and
            // lifts the pause.
            if (rt.pauseTogglePending.exchange(false)) {
                rt.paused.store(!rt.paused.load());
                if (rt.platform) rt.platform->showRunState(rt.pictureDone, rt.paused);
                found = true;
            } else if (rt.breakPending.exchange(false)) {
                if (rt.paused.exchange(false) && rt.platform) rt.platform->showRunState(rt.pictureDone, false);
                breakNow = true;
                found = true;
            }
            // Look again on the next pass: the other flag may be set too.
            if (found) rt.eventPending.store(true, std::memory_order_release);
        }
        if (breakNow) break;
        if (found) continue;
        if (!rt.paused.load()) return;
        // Held at this line until the watcher records something.
        rt.keys->waitUntil([&] { return rt.eventPending.load(std::memory_order_acquire); });
    }
    reportBreak();
}

void notePictureDone(RunTimeState& rt) {
    rt.pictureDone = true;
    if (rt.platform) rt.platform->showRunState(true, rt.paused);
}

void noteIdle(RunTimeState& rt) {
    if (rt.platform) rt.platform->noteIdle();
}

}  // namespace kalmeron
