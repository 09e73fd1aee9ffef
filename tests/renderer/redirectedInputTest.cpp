// Entries read from a redirected standard input while the window takes the
// keys: what the user does there while a line is awaited.
#include <gtest/gtest.h>

#include "programRun.h"

using namespace kalmeron;

namespace {

using RunStates = std::vector<FakePlatform::RunState>;

struct AwaitedLineCase {
    const char* name;
    std::vector<std::function<void(FakePlatform&)>> steps;  // taken while the second line is awaited
    size_t stepsTaken;
    RunStates runStates;
};

const std::string twoPrompts = "? default=1? -x1 ? default=2? ";

TEST(RedirectedInput, StrokesWhileALineIsAwaited) {
    const AwaitedLineCase cases[] = {
        {"Ctrl+Break breaks at once", {[](FakePlatform& p) { p.deliver(ctrlBreak()); }, [](FakePlatform&) {}}, 1, {}},
        {"the interrupt signal breaks at once",
         {[](FakePlatform& p) { p.interruptSignal(); }, [](FakePlatform&) {}}, 1, {}},
        {"the close button ends the run at once",
         {[](FakePlatform& p) { p.pressCloseButton(); }, [](FakePlatform&) {}}, 1, {}},
        // The input's end then breaks, once every step has been taken.
        {"a typed key waits with the line", {[](FakePlatform& p) { p.deliver(pressOf(key('5'))); }, [](FakePlatform&) {}}, 2, {}},
        {"Ctrl+Alt+Break is swallowed and the wait goes on",
         {[](FakePlatform& p) { p.deliver({PhysicalKey::scrollLock, false, true, true, false, std::nullopt}); },
          [](FakePlatform&) {}},
         2, {}},
        {"Ctrl+NumLock pauses, a key resumes",
         {[](FakePlatform& p) { p.deliver(ctrlNumLock()); }, [](FakePlatform& p) { p.deliver(pressOf(key('x'))); }}, 2,
         {{false, true}, {false, false}}},
    };
    for (const AwaitedLineCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform platform;
        platform.stdinIsConsole = false;
        platform.stdoutIsConsole = false;
        platform.inputLines = {"1"};
        size_t taken = 0;
        for (const auto& step : c.steps)
            platform.then([&platform, &taken, step] {
                ++taken;
                step(platform);
            });
        ProgramRun run = runProgramOn(platform);
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(platform.output, twoPrompts + "*Break*");
        EXPECT_EQ(taken, c.stepsTaken);
        EXPECT_EQ(platform.runStates(), c.runStates);
    }
}

}  // namespace
