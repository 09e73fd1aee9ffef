/*
 * Tests how the keyboard watcher judges a stroke and how the line poll acts on the flags it
 * leaves. The table hands one stroke at a time to keyboardWatcher over a new RunTimeState and
 * compares its return value and three pending flags. The second test sets such flags by hand and
 * calls linePoll, which clears them and throws BreakRequest for a break.
 */
#include <gtest/gtest.h>

#include "console/keyboard.h"
#include "console/runTimeError.h"
#include "platform/keyQueue.h"

using namespace kalmeron;

namespace {

KeyStroke stroke(PhysicalKey key, bool ctrl = false, bool alt = false, bool release = false) {
    // The struct takes release second, but the helper takes it last because few rows need it. No
    // PcKey is attached, so the rows are judged by physical key and shift state.
    return {key, release, ctrl, alt, false, std::nullopt};
}

// What one stroke leads to: the watcher's return value, then the state it left. In the table
// eventPending is set exactly where a break or a toggle is pending.
struct Flags {
    bool swallowed, breakPending, togglePending, eventPending;
    friend bool operator==(const Flags&, const Flags&) = default;
};

// State and queue are new for each call, so no flag carries over from one row to the next.
Flags watch(bool paused, const KeyStroke& s) {
    RunTimeState rt;
    KeyQueue queue;
    rt.keys = &queue;
    rt.paused = paused;
    bool swallowed = keyboardWatcher(rt, s);
    return {swallowed, rt.breakPending, rt.pauseTogglePending, rt.eventPending};
}

TEST(KeyboardWatcher, Rules) {
    using K = PhysicalKey;
    struct Case {
        const char* name;
        bool paused;
        KeyStroke s;
        Flags expected;
    } cases[] = {
        {"Ctrl+Break breaks", false, stroke(K::scrollLock, true), {true, true, false, true}},
        {"Ctrl+Pause breaks", false, stroke(K::pause, true), {true, true, false, true}},
        {"Ctrl+Alt+Break is swallowed only", false, stroke(K::scrollLock, true, true), {true, false, false, false}},
        {"Ctrl+Break while paused resumes", true, stroke(K::scrollLock, true), {true, false, true, true}},
        {"Ctrl+NumLock pauses", false, stroke(K::numLock, true), {true, false, true, true}},
        {"Ctrl+Alt+NumLock is swallowed only", false, stroke(K::numLock, true, true), {true, false, false, false}},
        {"Ctrl+NumLock while paused does nothing", true, stroke(K::numLock, true), {true, false, false, false}},
        {"Scroll Lock alone passes", false, stroke(K::scrollLock), {false, false, false, false}},
        {"a release of Break passes", false, stroke(K::scrollLock, true, false, true), {false, false, false, false}},
        {"an ordinary key passes", false, stroke(K::other), {false, false, false, false}},
        {"paused: Ctrl passes", true, stroke(K::ctrl), {false, false, false, false}},
        {"paused: Shift passes", true, stroke(K::shift), {false, false, false, false}},
        {"paused: Caps Lock swallowed", true, stroke(K::capsLock), {true, false, false, false}},
        {"paused: Insert swallowed", true, stroke(K::insert), {true, false, false, false}},
        {"paused: Alt swallowed", true, stroke(K::alt), {true, false, false, false}},
        {"paused: Num Lock release swallowed", true, stroke(K::numLock, true, false, true), {true, false, false, false}},
        {"paused: a key resumes", true, stroke(K::other), {true, false, true, true}},
        {"paused: a release resumes", true, stroke(K::other, false, false, true), {true, false, true, true}},
        {"paused: a key with Alt resumes", true, stroke(K::other, false, true), {true, false, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(watch(c.paused, c.s), c.expected);
    }
}

TEST(LinePoll, TakesOneEventAPassAndBreaksUnpaused) {
    RunTimeState rt;
    KeyQueue queue;
    rt.keys = &queue;
    linePoll(rt);  // nothing pending: returns at once

    // A pause toggle and a break both pending: the toggle is taken first
    // (pausing), then the break clears the pause and is acted on.
    rt.pauseTogglePending = true;
    rt.breakPending = true;
    // Set along with the other two, as the watcher does in the rows above.
    rt.eventPending = true;
    // One call has to work through both events, because nothing else in this test could send a key
    // to end the pause.
    EXPECT_THROW(linePoll(rt), BreakRequest);
    EXPECT_FALSE(rt.paused);
    EXPECT_FALSE(rt.pauseTogglePending);
    EXPECT_FALSE(rt.breakPending);
}

}  // namespace
