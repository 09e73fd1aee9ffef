/*
 * Turns break and pause strokes into flags and lets the program sleep until a key or a flag
 * arrives. The watcher only records; linePoll.cpp later acts on the flags and changes the paused
 * state. Both sides meet in eventPending, which the waits here test but do not clear.
 */
#include "console/keyboard.h"

#include "platform/keyQueue.h"
#include "platform/platform.h"

namespace kalmeron {

namespace {

void record(RunTimeState& rt, std::atomic<bool>& flag) {
    // The order matters: whoever sees eventPending set also sees the flag behind it, and the wake
    // comes last so that a sleeper finds its condition true.
    flag.store(true);
    rt.eventPending.store(true, std::memory_order_release);
    if (rt.keys) rt.keys->wake();
}

bool isBreakKey(PhysicalKey key) { return key == PhysicalKey::scrollLock || key == PhysicalKey::pause; }

}  // namespace

bool keyboardWatcher(RunTimeState& rt, const KeyStroke& stroke) {
    bool paused = rt.paused.load();
    // The combinations act on the press; their releases fall to the rules below.
    if (!stroke.release && stroke.ctrl && isBreakKey(stroke.key)) {
        // During a pause this combination ends the pause instead of breaking. With Alt held it is
        // swallowed and nothing is recorded.
        if (!stroke.alt) record(rt, paused ? rt.pauseTogglePending : rt.breakPending);
        if (!stroke.alt && !paused && rt.platform) rt.platform->noteBreakRecorded();
        return true;
    }
    if (!stroke.release && stroke.ctrl && stroke.key == PhysicalKey::numLock) {
        if (!stroke.alt && !paused) record(rt, rt.pauseTogglePending);
        return true;
    }
    // Releases get here too. After Ctrl+NumLock starts a pause, the release of NumLock is
    // swallowed without ending it.
    if (paused) {
        switch (stroke.key) {
        case PhysicalKey::ctrl:
        case PhysicalKey::shift:
            return false;
        case PhysicalKey::insert:
        case PhysicalKey::capsLock:
        case PhysicalKey::numLock:
        case PhysicalKey::scrollLock:
        case PhysicalKey::alt:
            return true;
        default:
            record(rt, rt.pauseTogglePending);
            return true;
        }
    }
    return false;
}

std::optional<PcKey> pollKey(Console& console) { return console.platform.keyQueue().pop(); }

void waitForKey(Console& console) {
    while (!pollKey(console)) console.platform.keyQueue().waitForKeyOr([] { return false; });
}

void idle(Console& console) {
    RunTimeState& rt = console.runTime;
    console.platform.keyQueue().waitUntil([&] { return rt.eventPending.load(std::memory_order_acquire); });
}

void waitForKeyOrEvent(Console& console) {
    RunTimeState& rt = console.runTime;
    console.platform.keyQueue().waitForKeyOr([&] { return rt.eventPending.load(std::memory_order_acquire); });
}

}  // namespace kalmeron
