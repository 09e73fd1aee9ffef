// The break and the pause during the scan: the program on a thread of its
// own, as on the real platform, with its keys delivered from its own thread
// at a defined point of the picture (the frame's drawing hook gives the
// fake platform a turn at every drawing), so that no timing decides where
// they land.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>

#include "programRun.h"

using namespace kalmeron;

namespace {

using State = FakePlatform::RunState;

constexpr int textRowPixels = 16;

bool pixelRowsBlank(const std::vector<uint8_t>& frame, int first, int last) {
    return std::all_of(frame.begin() + first * frameWidth, frame.begin() + (last + 1) * frameWidth,
                       [](uint8_t p) { return p == 0; });
}

struct LiveRun {
    FakePlatform platform;
    // The program thread's; read by the test once it has ended, or while it
    // is blocked (the wait observer's lock orders it).
    ProgramRun run;
    std::mutex waitMutex;
    std::condition_variable waitChanged;
    bool blocked = false;
    std::future<void> done;

    void start() {
        platform.holdOpen = true;
        platform.keyQueue().setWaitObserver([this](bool waiting) {
            {
                std::lock_guard lock(waitMutex);
                blocked = waiting;
            }
            waitChanged.notify_all();
        });
        done = std::async(std::launch::async, [this] { run.exitStatus = runProgramOn(platform, run.state); });
    }
    // A test that fails or returns early ends the run here, whatever the
    // program waits for, instead of waiting for it forever: the break stops
    // a scan at its next line, and the closed queue ends the next wait.
    // (Not the close button: its endless key keeps a wait from ever
    // seeing the queue closed, and a break it sends before the program
    // watches the keyboard is lost.)
    ~LiveRun() {
        if (!done.valid()) return;
        platform.deliver(ctrlBreak());
        platform.keyQueue().close();
        done.wait();
    }
    // Until the program thread blocks in the key queue; false when it does
    // not within a minute.
    bool waitUntilBlocked() {
        std::unique_lock lock(waitMutex);
        return waitChanged.wait_for(lock, std::chrono::seconds(60), [this] { return blocked; });
    }
    bool stillBlocked() {
        std::lock_guard lock(waitMutex);
        return blocked;
    }
    // Nothing more will be typed: the program's next wait ends the run.
    void finish() { platform.finish(); }
    ProgramRun& end() {
        done.get();
        return run;
    }

    // Below the prompts' text row: the scan is under way.
    static constexpr int pauseRow = textRowPixels + 1;
    // A quick picture, and the pause key pressed as the scan draws the first
    // point of row pauseRow. False when the pause never took hold.
    bool startAndPause() {
        typeEntries(platform, {"250", "2", "4", "2", "4"});
        platform.afterDrawing([this] { return run.state.carried.row >= pauseRow; },
                              [this] { platform.deliver(ctrlNumLock()); });
        start();
        // Until the program's next line takes the pause, a key would be
        // typed, not resume it.
        return platform.waitForRunState({false, true});
    }
};

TEST(Break, DuringTheScanStopsItWithinALine) {
    LiveRun live;
    typeEntries(live.platform, {"1", "2", "4", "2", "4"});
    live.platform.typeText("k");
    constexpr int breakRow = 2;
    live.platform.afterDrawing([&] { return live.run.state.carried.row >= breakRow; },
                               [&] { live.platform.deliver(ctrlBreak()); });
    live.start();
    ProgramRun& run = live.end();
    ASSERT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.state.carried.row, breakRow);
    EXPECT_EQ(rowText(live.platform.shownFrame, 1).substr(0, 7), "*Break*");  // over the picture's first rows
    EXPECT_EQ(rowText(live.platform.shownFrame, 2), "Hit any key to return to system");
    // Untouched below the report: the scan stopped where the break found it.
    EXPECT_TRUE(pixelRowsBlank(live.platform.shownFrame, 3 * textRowPixels, frameHeight - 1));
}

TEST(Pause, FreezesAtALineAndTheNextKeyResumesUndelivered) {
    LiveRun live;
    ASSERT_TRUE(live.startAndPause());
    // Held: the program thread blocks at its line (a scan that went on would
    // never wait for the keyboard), the picture as it was.
    ASSERT_TRUE(live.waitUntilBlocked());
    EXPECT_EQ(live.platform.runStates(), (std::vector<State>{{false, true}})) << "blocked, but not by the pause";
    // At the line after the key: still in its row, nothing drawn below.
    EXPECT_EQ(live.run.state.carried.row, LiveRun::pauseRow);
    std::vector<uint8_t> first = live.platform.frame();
    EXPECT_TRUE(pixelRowsBlank(first, LiveRun::pauseRow + 1, frameHeight - 1));
    // Ctrl and Shift pass, the lock keys and Alt are swallowed: still held.
    for (PhysicalKey k : {PhysicalKey::ctrl, PhysicalKey::shift, PhysicalKey::capsLock, PhysicalKey::alt, PhysicalKey::insert})
        live.platform.deliver({k, false, false, false, false, std::nullopt});
    live.platform.deliver({PhysicalKey::numLock, true, true, false, false, std::nullopt});
    EXPECT_TRUE(live.stillBlocked());
    EXPECT_EQ(live.platform.frame(), first);
    live.platform.deliver(pressOf(key('x')));  // resumes
    // Until the final wait the program takes no key, so one queued is still there.
    EXPECT_FALSE(live.platform.keyQueue().pop()) << "the key that resumed was queued";
    ASSERT_TRUE(live.platform.waitForRunState({true, false}));
    live.finish();
    ProgramRun& run = live.end();
    EXPECT_FALSE(run.exitStatus);  // the picture completed; the final wait found no key
    EXPECT_EQ(run.state.carried.row, 481);
    // What the window's title is told: held, going again, then done.
    EXPECT_EQ(live.platform.runStates(), (std::vector<State>{{false, true}, {false, false}, {true, false}}));
}

TEST(Pause, BreakWhilePausedResumes) {
    LiveRun live;
    ASSERT_TRUE(live.startAndPause());
    live.platform.deliver(ctrlBreak());
    ASSERT_TRUE(live.platform.waitForRunState({true, false}));
    live.finish();
    ProgramRun& run = live.end();
    EXPECT_FALSE(run.exitStatus);
    EXPECT_EQ(run.state.carried.row, 481);
}

// The fixture itself: wherever a test leaves the program waiting, its end
// ends the run (a hang here is the ctest timeout).
TEST(LiveRun, EndsTheRunWhereverATestLeavesIt) {
    struct Case {
        const char* name;
        std::function<void(LiveRun&)> leave;
    } cases[] = {
        {"at the first prompt", [](LiveRun& live) {
             live.start();
             EXPECT_TRUE(live.waitUntilBlocked());
         }},
        {"paused in the scan", [](LiveRun& live) { EXPECT_TRUE(live.startAndPause()); }},
        {"waiting on the finished picture", [](LiveRun& live) {
             typeEntries(live.platform, {"250", "2", "4", "2", "4"});
             live.start();
             EXPECT_TRUE(live.platform.waitForRunState({true, false}));
         }},
        {"drawing", [](LiveRun& live) {
             typeEntries(live.platform, {"1", "2", "4", "2", "4"});
             live.start();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LiveRun live;
        c.leave(live);
    }
}

}  // namespace
