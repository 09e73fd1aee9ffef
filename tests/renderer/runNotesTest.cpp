// What the program tells the platform for a record of the run: each entry
// the prompts accepted, as stored, and the report it ended with.
#include <gtest/gtest.h>

#include <bit>

#include "programRun.h"

using namespace kalmeron;

namespace {

class NotingPlatform : public FakePlatform {
public:
    void noteEntry(float value) override { entries.push_back(value); }
    void noteReport(std::string_view report) override { reports.emplace_back(report); }

    std::vector<float> entries;
    std::vector<std::string> reports;
};

TEST(RunNotesTest, AcceptedEntriesAsStoredAndTheBreak) {
    NotingPlatform platform;
    // A refused line is no entry; an empty one is 0.
    typeEntries(platform, {"257.5", "x", "&H10", "", "-1e2", "4"});
    platform.then([&platform] { platform.interruptSignal(); });
    platform.typeText("a");
    platform.typeText("k");
    ProgramRun run = runProgramOn(platform);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(platform.entries, (std::vector<float>{257.5f, 16, 0, -100, 4}));
    EXPECT_EQ(platform.reports, std::vector<std::string>{"*Break*"});
}

TEST(RunNotesTest, TheErrorsReportWithoutItsLineBreaks) {
    NotingPlatform platform;
    typeEntries(platform, {"-1", "0", "0", "0", "0"});  // step -1: no such rate
    runProgramOn(platform);
    ASSERT_EQ(platform.reports.size(), 1u);
    const std::string& report = platform.reports[0];
    EXPECT_TRUE(report.starts_with("Subscript out of range in line No line number in module KALMERON at address "))
        << report;
    EXPECT_EQ(report.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(std::bit_cast<uint32_t>(platform.entries.at(0)), std::bit_cast<uint32_t>(-1.0f));
}

TEST(RunNotesTest, ABreakAtThePromptsNotesTheEntriesSoFar) {
    NotingPlatform platform;
    platform.stdinIsConsole = false;
    platform.inputLines = {"1", "2.5"};  // then the end of the input: the break
    runProgramOn(platform);
    EXPECT_EQ(platform.entries, (std::vector<float>{1, 2.5f}));
    EXPECT_EQ(platform.reports, std::vector<std::string>{"*Break*"});
}

}  // namespace
