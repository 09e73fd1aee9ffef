#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "console/runToEnding.h"
#include "console/runTimeError.h"
#include "programRun.h"

using namespace kalmeron;

namespace {

const std::string reportTail = " in line No line number in module KALMERON at address [0-9A-F]{4}:[0-9A-F]{4}\r\n";
const std::string hitAnyKey = "\r\nHit any key to return to system";

bool matches(const std::string& text, const std::string& pattern) { return std::regex_match(text, std::regex(pattern)); }

TEST(Report, ReadsAsTheRunTimeWritesIt) {
    for (uint16_t code : {errorNumber::illegalFunctionCall, errorNumber::overflow, errorNumber::subscriptOutOfRange,
                          errorNumber::divisionByZero}) {
        std::string report = errorReport(code, CodeAddress{0x3E56, 0x01AB});
        EXPECT_TRUE(matches(report, "\r\n" + std::string(errorMessage(code)) + reportTail)) << report;
        EXPECT_EQ(report.substr(report.size() - 12), " 3E56:01AB\r\n");
    }
}

TEST(Report, NoDisplayIsAnIllegalFunctionCallOnTheTextScreen) {
    FakePlatform platform;
    platform.graphicsAvailable = false;
    platform.typeText("q");  // the key that ends the termination's wait
    ProgramRun run = runProgramOn(platform);
    ASSERT_EQ(run.exitStatus, 0);
    EXPECT_TRUE(matches(platform.output, "\r\nIllegal function call" + reportTail + hitAnyKey + "\r\n")) << platform.output;
    EXPECT_EQ(platform.textScreenClears, 1);  // the first clear; no restore, the screen was never used
    EXPECT_TRUE(platform.scriptSpent());
}

// Runs the five entries, then answers "Hit any key"; the report shows on the
// screen over what was drawn.
std::vector<std::string> failingRun(std::initializer_list<const char*> entries, FakePlatform& platform) {
    typeEntries(platform, entries);
    platform.typeText("k");
    ProgramRun run = runProgramOn(platform);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_TRUE(platform.scriptSpent());
    std::vector<std::string> rows;
    for (int row = 1; row <= 5; ++row) rows.push_back(rowText(platform.shownFrame, row));
    return rows;
}

TEST(Report, RendererErrorsShowOverThePicture) {
    struct Case {
        std::initializer_list<const char*> entries;
        const char* message;
    } cases[] = {
        {{"-1", "0", "0", "0", "0"}, "Subscript out of range"},
        {{"32767.5", "0", "0", "0", "0"}, "Overflow"},
        {{"256", "0", "0", "-1E14", "1E14"}, "Overflow"},  // the first sum step's orbit
    };
    std::set<std::string> addresses;
    for (const Case& c : cases) {
        SCOPED_TRACE(*c.entries.begin());
        FakePlatform platform;
        std::vector<std::string> rows = failingRun(c.entries, platform);
        // The report starts on the row below the cursor (row 1, over the
        // picture) and may wrap at column 80; an empty row, then the prompt.
        std::string report = rows[1];
        int next = 2;
        if (report.size() == 80) report += rows[next++];
        EXPECT_TRUE(matches(report + "\r\n", c.message + reportTail)) << report;
        EXPECT_EQ(rows[next], "");
        EXPECT_EQ(rows[next + 1], "Hit any key to return to system");
        addresses.insert(report.substr(report.size() - 9));
    }
    // One code base for the run; the second group tells the failing places apart.
    EXPECT_EQ(addresses.size(), 3u);
}

TEST(Report, RedirectedOutputGetsTheBytesAndNoWait) {
    FakePlatform platform;
    platform.stdoutIsConsole = false;
    typeEntries(platform, {"-1", "0", "0", "0", "0"});
    ProgramRun run = runProgramOn(platform);
    ASSERT_EQ(run.exitStatus, 0);
    std::string prompts = "? default=1? -x1 ? default=2? x2 ?-default=4? -y1 ?default=2? y2 ?default=4? ";
    EXPECT_TRUE(matches(platform.output, std::regex_replace(prompts, std::regex("[?]"), "\\?") +
                                             "\r\nSubscript out of range" + reportTail))
        << platform.output;
    EXPECT_TRUE(platform.scriptSpent());
}

TEST(Report, RedirectedInputEndsRightAfterTheReport) {
    FakePlatform platform;
    platform.stdinIsConsole = false;
    platform.inputLines = {"-1", "0", "0", "0", "0"};
    ProgramRun run = runProgramOn(platform);
    ASSERT_EQ(run.exitStatus, 0);
    EXPECT_EQ(rowText(platform.shownFrame, 4), "");  // no "Hit any key"
    EXPECT_EQ(rowText(platform.shownFrame, 5), "");
    EXPECT_FALSE(platform.graphicsOpen);
}

TEST(Break, CtrlCAtAPromptFollowsTheTypedText) {
    FakePlatform platform;
    platform.typeKeys({key('1'), key('2'), key('3'), scanKey(scanCode::left), scanKey(scanCode::left), key(3)});
    platform.typeText("k");
    ProgramRun run = runProgramOn(platform);
    ASSERT_EQ(run.exitStatus, 0);
    EXPECT_EQ(rowText(platform.shownFrame, 1), "? default=1? 123*Break*");
    EXPECT_EQ(rowText(platform.shownFrame, 2), "Hit any key to return to system");
    EXPECT_FALSE(platform.graphicsOpen);
}

TEST(Break, PendingBeforeTheFirstLineShowsOnTheStartupScreen) {
    FakePlatform platform;
    platform.typeAhead({ctrlBreak()});
    platform.typeText("k");
    ProgramRun run = runProgramOn(platform);
    ASSERT_EQ(run.exitStatus, 0);
    EXPECT_EQ(platform.output, "*Break*" + hitAnyKey + "\r\n");
    EXPECT_EQ(platform.textScreenClears, 0);
    EXPECT_TRUE(platform.shownFrame.empty());  // the window never opened
}

TEST(Break, DuringTheFinalKeyWaitWaitsForAnotherKey) {
    FakePlatform platform;
    typeEntries(platform, {"257.5", "0", "0", "0", "0"});
    platform.type({ctrlBreak()});  // swallowed: the wait goes on
    platform.typeText("a");        // ends the wait; the idle's poll then breaks
    platform.typeText("k");        // ends "Hit any key"
    ProgramRun run = runProgramOn(platform);
    ASSERT_EQ(run.exitStatus, 0);
    EXPECT_TRUE(platform.scriptSpent());
    EXPECT_EQ(rowText(platform.shownFrame, 1), "*Break*");
    EXPECT_EQ(rowText(platform.shownFrame, 2), "Hit any key to return to system");
}

TEST(Break, CtrlCEndsTheFinalWaitAsAnOrdinaryKey) {
    FakePlatform platform;
    typeEntries(platform, {"257.5", "0", "0", "0", "0"});
    platform.typeKeys({key(3)});
    ProgramRun run = runProgramOn(platform);
    EXPECT_FALSE(run.exitStatus);  // idling: only the break key ends it
}

TEST(Termination, KeysTypedBeforeTheWaitAreDiscarded) {
    FakePlatform platform;
    typeEntries(platform, {"-1", "0", "0", "0"});
    platform.typeText("0\rqq");  // the last entry, and keys typed during the scan
    platform.typeText("k");
    ProgramRun run = runProgramOn(platform);
    ASSERT_EQ(run.exitStatus, 0);
    EXPECT_TRUE(platform.scriptSpent()) << "a discarded key ended the wait";
}

TEST(Termination, BreakAndPauseDoNotEndTheWait) {
    FakePlatform platform;
    platform.typeAhead({ctrlBreak()});
    platform.type({ctrlBreak(), ctrlNumLock()});
    platform.typeKeys({key(3)});  // Ctrl+C does
    ProgramRun run = runProgramOn(platform);
    ASSERT_EQ(run.exitStatus, 0);
    EXPECT_TRUE(platform.scriptSpent());
}

}  // namespace
