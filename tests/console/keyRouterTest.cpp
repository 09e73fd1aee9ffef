// The one road of key strokes, with the real keyboard watcher at its head.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "console/keyboard.h"
#include "platform/keyRouter.h"
#include "platform/runEnding.h"

using namespace kalmeron;

namespace {

using Keys = std::vector<PcKey>;
constexpr PcKey ch(uint8_t code) { return PcKey::character(code); }

KeyStroke press(PcKey key) {
    KeyStroke stroke;
    stroke.pcKey = key;
    return stroke;
}
KeyStroke releaseOf(PcKey key) {
    KeyStroke stroke = press(key);
    stroke.release = true;  // no keyboard sends a key with a release; the router must not queue it either
    return stroke;
}
KeyStroke physical(PhysicalKey key, bool ctrl = false, bool alt = false) {
    return {key, false, ctrl, alt, false, std::nullopt};
}
const KeyStroke ctrlNumLock = physical(PhysicalKey::numLock, true);

// A router whose watcher is the program's, over a run-time state of its own.
struct WatchedRouter {
    RunTimeState runTime;
    int swallowedNotices = 0;
    int routedNotices = 0;
    KeyRouter router{{.swallowed = [this] { ++swallowedNotices; }, .routed = [this] { ++routedNotices; }}};

    explicit WatchedRouter(bool paused = false, bool watched = true) {
        runTime.keys = &router.queue();
        runTime.paused = paused;
        if (watched) router.setWatcher([this](const KeyStroke& s) { return keyboardWatcher(runTime, s); });
    }
    Keys queued() {
        Keys keys;
        while (auto key = router.queue().pop()) keys.push_back(*key);
        return keys;
    }
};

TEST(KeyRouter, StrokesPassTheWatcherOnTheirWayToTheQueue) {
    struct Case {
        const char* name;
        bool paused;
        bool watched;
        std::vector<KeyStroke> strokes;
        Keys queued;
        bool breakPending, togglePending;
        int swallowed;  // notices of a swallowed stroke
    } cases[] = {
        {"ordinary keys reach the queue in order", false, true,
         {press(ch('a')), press(PcKey::scan(scanCode::left)), press(ch(13))},
         {ch('a'), PcKey::scan(scanCode::left), ch(13)}, false, false, 0},
        {"a release queues nothing", false, true, {releaseOf(ch('a'))}, {}, false, false, 0},
        {"Ctrl+Break is taken out and breaks", false, true, {breakStroke}, {}, true, false, 1},
        {"keys around a break keep their order", false, true, {press(ch('a')), breakStroke, press(ch('b'))},
         {ch('a'), ch('b')}, true, false, 1},
        {"Ctrl+NumLock pauses", false, true, {ctrlNumLock}, {}, false, true, 1},
        {"paused: a key resumes and is not queued", true, true, {press(ch('x'))}, {}, false, true, 1},
        {"paused: Ctrl and Shift pass, the lock keys are swallowed", true, true,
         {physical(PhysicalKey::ctrl), physical(PhysicalKey::shift), physical(PhysicalKey::capsLock),
          physical(PhysicalKey::numLock)},
         {}, false, false, 2},
        {"paused: Ctrl+Break resumes", true, true, {breakStroke}, {}, false, true, 1},
        {"Ctrl+Alt+Break is swallowed and does nothing", false, true, {physical(PhysicalKey::scrollLock, true, true)},
         {}, false, false, 1},
        {"without a watcher nothing is swallowed", false, false, {breakStroke, press(ch('a'))}, {ch('a')}, false,
         false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WatchedRouter r(c.paused, c.watched);
        for (const KeyStroke& stroke : c.strokes) r.router.route(stroke);
        EXPECT_EQ(r.queued(), c.queued);
        EXPECT_EQ(r.runTime.breakPending, c.breakPending);
        EXPECT_EQ(r.runTime.pauseTogglePending, c.togglePending);
        EXPECT_EQ(r.swallowedNotices, c.swallowed);
        EXPECT_EQ(r.routedNotices, int(c.strokes.size()));
    }
}

TEST(KeyRouter, AKeyboardsOutputGoesInTheOrderMadeAndTellsASwallowedPress) {
    struct Case {
        const char* name;
        bool paused;
        std::vector<KeyboardInput> inputs;
        Keys queued;
        bool pressSwallowed;
    } cases[] = {
        // A settled Alt key, then the next press: the key first.
        {"a key alone before a stroke", false, {PcKey::scan(scanCode::altM), press(ch(13))},
         {PcKey::scan(scanCode::altM), ch(13)}, false},
        {"typed text after its press", false, {physical(PhysicalKey::other), ch('h'), ch('i')}, {ch('h'), ch('i')},
         false},
        {"a swallowed press", false, {breakStroke}, {}, true},
        // Paused, a release is swallowed too (it resumes), but it is no press.
        {"a swallowed release", true, {KeyStroke{PhysicalKey::other, true}}, {}, false},
        {"nothing at all", false, {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WatchedRouter r(c.paused);
        EXPECT_EQ(r.router.route(c.inputs), c.pressSwallowed);
        EXPECT_EQ(r.queued(), c.queued);
        EXPECT_EQ(r.routedNotices, c.inputs.empty() ? 0 : 1);
    }
}

TEST(KeyRouter, AReplacedWatcherIsNeverCalledAgain) {
    KeyRouter router;
    std::atomic<int> oldCalls{0};
    router.setWatcher([&](const KeyStroke&) {
        ++oldCalls;
        return true;
    });
    std::atomic<bool> stop{false};
    std::thread strokes([&] {
        while (!stop) router.route(press(ch('a')));
    });
    while (oldCalls < 100) std::this_thread::yield();
    std::atomic<int> newCalls{0};
    router.setWatcher([&](const KeyStroke&) {
        ++newCalls;
        return true;
    });
    int callsWhenReplaced = oldCalls;
    while (newCalls < 100) std::this_thread::yield();
    stop = true;
    strokes.join();
    EXPECT_EQ(oldCalls, callsWhenReplaced);
    EXPECT_FALSE(router.queue().pop());  // both watchers swallowed every stroke
}

// The next run in the same process starts with nothing of the last one's
// ending: no held break, no key queued, none supplied.
TEST(KeyRouter, StartsAfreshForTheNextRun) {
    KeyRouter router;
    RunEnding ending(router);
    ending.endNow();  // before any watcher: the break is held
    router.route(press(ch('x')));
    ASSERT_TRUE(router.queue().suppliedForever());
    router.startAfresh();
    ending.startAfresh();
    EXPECT_FALSE(router.queue().suppliedForever());
    EXPECT_FALSE(router.queue().pop());
    std::vector<KeyStroke> seen;
    router.setWatcher([&](const KeyStroke& s) {
        seen.push_back(s);
        return false;
    });
    EXPECT_TRUE(seen.empty()) << "the last run's held break reached the next run's watcher";
    // And the ending works for the next run as for the first.
    ending.endNow();
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_TRUE(router.queue().suppliedForever());
}

}  // namespace
