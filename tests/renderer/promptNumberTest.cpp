/*
 * Types or feeds lines to the whole program on a fake platform, then checks the text rows left on
 * the screen and the entries left in the renderer's variables. Each test queues its input first,
 * because the run goes on until that input is used up. Typed input leaves the run waiting at a
 * prompt with its cursor block \xDB, while redirected input that runs out ends it with a break.
 */
#include <gtest/gtest.h>

#include "programRun.h"

using namespace kalmeron;

namespace {

// Screen rows count from 1, so element 0 of the result is row 1.
std::vector<std::string> rows(const std::vector<uint8_t>& frame, int count) {
    std::vector<std::string> text;
    for (int row = 1; row <= count; ++row) text.push_back(rowText(frame, row));
    return text;
}

TEST(PromptNumber, RejectedLinesAreAnsweredAndAskedAgain) {
    using Rows = std::vector<std::string>;
    // Four rows are compared because a line refused with a named error takes one row more: after
    // 1e39 the new prompt stands on row 4, after abc on row 3.
    struct Case {
        const char* line;
        Rows screen;
    } cases[] = {
        {"abc", {"? default=1? abc", "Redo from start", "? default=1? \xDB", ""}},
        {"1,2", {"? default=1? 1,2", "Redo from start", "? default=1? \xDB", ""}},
        {"12abc", {"? default=1? 12abc", "Redo from start", "? default=1? \xDB", ""}},
        {"1.5.2", {"? default=1? 1.5.2", "Redo from start", "? default=1? \xDB", ""}},
        {"5!x", {"? default=1? 5!x", "Redo from start", "? default=1? \xDB", ""}},
        {"1e39", {"? default=1? 1e39", "Overflow", "Redo from start", "? default=1? \xDB"}},
        {"5.5%", {"? default=1? 5.5%", "Type mismatch", "Redo from start", "? default=1? \xDB"}},
        {"40000%", {"? default=1? 40000%", "Type mismatch", "Redo from start", "? default=1? \xDB"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        FakePlatform platform;
        typeEntries(platform, {c.line});
        ProgramRun run = runProgramOn(platform);
        EXPECT_EQ(rows(platform.shownFrame, 4), c.screen);
        // The state starts zeroed, so 0 here means the refused line stored nothing.
        EXPECT_EQ(run.state.entries.firstStep, 0.0f);
    }
}

TEST(PromptNumber, AcceptedLinesAreStoredAndTheNextPromptStandsAlone) {
    FakePlatform platform;
    // The first two lines are refused, so the other four fill firstStep, x1, x2 and y1. The blank
    // inside "1 2" is dropped, which gives 12.
    typeEntries(platform, {"abc", "1e39", " 7 ", "1 2", "5%", ""});
    ProgramRun run = runProgramOn(platform);
    // The fifth entry is still waiting: the screen was cleared before it.
    EXPECT_EQ(rows(platform.shownFrame, 3), (std::vector<std::string>{"y2 ?default=4? \xDB", "", ""}));
    EXPECT_EQ(run.state.entries.firstStep, 7.0f);
    EXPECT_EQ(run.state.entries.x1, 12.0f);
    EXPECT_EQ(run.state.entries.x2, 5.0f);
    EXPECT_EQ(run.state.entries.y1, 0.0f);  // an empty line is 0, whatever the prompt says
}

TEST(PromptNumber, ThePromptsInOrder) {
    const char* prompts[] = {"? default=1?", "-x1 ? default=2?", "x2 ?-default=4?", "-y1 ?default=2?", "y2 ?default=4?"};
    // Stops at four answers, so that a prompt is still waiting on row 1 in each round.
    for (int typed = 0; typed < 5; ++typed) {
        FakePlatform platform;
        for (int i = 0; i < typed; ++i) platform.typeText("257.5\r");
        runProgramOn(platform);
        EXPECT_EQ(rowText(platform.shownFrame, 1), std::string(prompts[typed]) + " \xDB");
    }
}

TEST(PromptNumber, RejectionsScrollTheTextWindow) {
    FakePlatform platform;
    std::vector<const char*> lines(20, "x");
    for (const char* line : lines) platform.typeText(std::string(line) + "\r");
    runProgramOn(platform);
    // Twenty rejections take 40 rows: the window has scrolled.
    EXPECT_EQ(rowText(platform.shownFrame, 29), "? default=1? \xDB");
    // The new prompt would be row 41 and stands on row 29, so twelve rows have left the top.
    EXPECT_EQ(rowText(platform.shownFrame, 28), "Redo from start");
    EXPECT_EQ(rowText(platform.shownFrame, 27), "? default=1? x");
    EXPECT_EQ(rowText(platform.shownFrame, 30), "");
}

TEST(PromptNumber, LinesFromStandardInputAreNotEchoed) {
    FakePlatform platform;
    platform.stdinIsConsole = false;
    // The refused "oops" uses up a line but no entry, so 3, -1 and 2 answer the first three
    // prompts.
    platform.inputLines = {"oops", "3", "-1", "2"};
    ProgramRun run = runProgramOn(platform);
    EXPECT_EQ(run.state.entries.firstStep, 3.0f);
    EXPECT_EQ(run.state.entries.x1, -1.0f);
    EXPECT_EQ(run.state.entries.x2, 2.0f);
    // Input ran out at the fourth prompt: the break ends the run.
    ASSERT_TRUE(run.exitStatus);
    EXPECT_EQ(*run.exitStatus, 0);
    // Nothing typed shows: only the prompt, then the break at the text cursor.
    EXPECT_EQ(rowText(platform.shownFrame, 1), "-y1 ?default=2? *Break*");
    EXPECT_EQ(rowText(platform.shownFrame, 2), "");
}

}  // namespace
