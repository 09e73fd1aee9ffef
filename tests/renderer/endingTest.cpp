// The endings from outside the keyboard on the whole program: the window's
// close button and the terminal's interrupt signal, in each state a run can
// be in.
#include <gtest/gtest.h>

#include "programRun.h"

using namespace kalmeron;

namespace {

const std::string hitAnyKey = "Hit any key to return to system";

struct EndingCase {
    const char* name;
    std::function<void(FakePlatform&)> script;
    bool spent;  // whether the run had to take every scripted step to end
};

void quickPicture(FakePlatform& p) { typeEntries(p, {"257.5", "0", "0", "0", "0"}); }

const EndingCase endingCases[] = {
    {"close at a prompt",
     [](FakePlatform& p) {
         p.typeText("1\r");
         p.then([&p] { p.pressCloseButton(); });
     },
     true},
    {"close on the finished picture",
     [](FakePlatform& p) {
         quickPicture(p);
         p.then([&p] { p.pressCloseButton(); });
     },
     true},
    {"close at Hit any key",
     [](FakePlatform& p) {
         p.typeAhead({ctrlBreak()});
         p.then([&p] { p.pressCloseButton(); });
     },
     true},
    // The break resumes a pause; the close button still ends the run.
    {"close while paused",
     [](FakePlatform& p) {
         p.typeAhead({ctrlNumLock()});
         p.then([&p] { p.pressCloseButton(); });
     },
     true},
    // One interrupt is the break key: the finished picture still waits for
    // a key, and so does "Hit any key".
    {"one interrupt on the finished picture",
     [](FakePlatform& p) {
         quickPicture(p);
         p.then([&p] { p.interruptSignal(); });
         p.typeText("a");
         p.typeText("k");
     },
     true},
    {"a second interrupt on the finished picture",
     [](FakePlatform& p) {
         quickPicture(p);
         p.then([&p] { p.interruptSignal(); });
         p.then([&p] { p.interruptSignal(); });
     },
     true},
    {"an interrupt at Hit any key after a report",
     [](FakePlatform& p) {
         typeEntries(p, {"-1", "0", "0", "0", "0"});  // Subscript out of range
         p.then([&p] { p.interruptSignal(); });
     },
     true},
    // While paused the interrupt resumes; the next one is the break, and
    // "Hit any key" then waits for its key.
    {"interrupts while paused",
     [](FakePlatform& p) {
         p.typeAhead({ctrlNumLock()});
         p.then([&p] { p.interruptSignal(); });
         p.then([&p] { p.interruptSignal(); });
         p.typeText("k");
     },
     true},
    // Before the program watches its keys: the break waits for the watcher
    // instead of being lost, so the key supplied meanwhile cannot keep the
    // first prompt busy forever.
    {"close before the program watches the keyboard", [](FakePlatform& p) { p.pressCloseButton(); }, true},
    {"two interrupts before the program watches the keyboard",
     [](FakePlatform& p) {
         p.interruptSignal();
         p.interruptSignal();
     },
     true},
};

TEST(Ending, FromOutsideTheKeyboard) {
    for (const EndingCase& c : endingCases) {
        SCOPED_TRACE(c.name);
        FakePlatform platform;
        c.script(platform);
        ProgramRun run = runProgramOn(platform);
        EXPECT_EQ(platform.scriptSpent(), c.spent);
        EXPECT_EQ(run.exitStatus, 0);
        if (!run.exitStatus) continue;
        // The report is where it always is: on the screen, or on the start-up
        // text screen before the first line cleared it.
        std::string shown = platform.output;
        for (int row = 1; row <= 29 && !platform.shownFrame.empty(); ++row)
            shown += rowText(platform.shownFrame, row) + "\n";
        EXPECT_NE(shown.find(hitAnyKey), std::string::npos) << shown;
    }
}

}  // namespace
