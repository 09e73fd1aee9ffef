// A run-time error's cause in words, as the whole program notes it for the
// lines kept around it: every failure a run can meet, provoked by its
// entries, with the scan's position where the failure lies in the scan.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programRun.h"
#include "renderer/errorCause.h"
#include "renderer/scan/codePlaces.h"

using namespace kalmeron;

namespace {

class CauseNotingPlatform : public FakePlatform {
public:
    void noteErrorCause(std::string_view cause) override { causes.emplace_back(cause); }
    std::vector<std::string> causes;
};

struct Failure {
    const char* name;
    std::vector<const char*> entries;  // none: the graphics screen cannot be had
    const char* cause;
};

void PrintTo(const Failure& f, std::ostream* os) { *os << f.name; }

const Failure failures[] = {
    {"noGraphicsScreen", {}, "no graphics screen could be opened"},
    {"firstStepOver32767", {"32767.5", "2", "4", "2", "4"}, "the first step was over 32767"},
    {"firstStepBelow32768", {"-40000", "2", "4", "2", "4"}, "the first step was below -32768"},
    {"negativeFirstStep", {"-1", "2", "4", "2", "4"}, "the first step was below 0"},
    {"negativeEvenFirstStepAfterAnEscape", {"-2", "-1E17", "1E17", "-1E17", "1E17"}, "the first step was below 0"},
    {"warmupOrbit", {"1", "-1E14", "1E14", "-1E14", "1E14"}, "the orbit overflowed at row 0, column 0"},
    {"sumOrbitMidScan", {"256", "0", "0", "0", "2E14"}, "the orbit overflowed at row 43, column 0"},
    {"termAfterAnEscape", {"1", "0", "1.28E-4", "0", "4.8E25"}, "the term overflowed at row 1, column 1"},
    {"lastColumnsRate", {"1", "6.73249419E33", "3.4028234E38", "2", "4"},
     "the plane's value overflowed at column 640"},
    {"lastRowsRate", {"0", "2", "4", "2.32919458E31", "3.4028234E38"}, "the plane's value overflowed at row 480"},
};

class ErrorCauseOfAFailure : public testing::TestWithParam<Failure> {};

TEST_P(ErrorCauseOfAFailure, IsNotedInWords) {
    const Failure& f = GetParam();
    CauseNotingPlatform platform;
    if (f.entries.empty())
        platform.graphicsAvailable = false;
    else
        for (const char* entry : f.entries) platform.typeText(std::string(entry) + "\r");
    platform.typeText("k");
    ProgramRun run = runProgramOn(platform);
    EXPECT_EQ(run.exitStatus, 0);
    ASSERT_EQ(platform.causes.size(), 1u);
    EXPECT_EQ(platform.causes[0], f.cause);
}

INSTANTIATE_TEST_SUITE_P(Failures, ErrorCauseOfAFailure, testing::ValuesIn(failures),
                         [](const testing::TestParamInfo<Failure>& info) { return std::string(info.param.name); });

// The sum's own steps, which no entries reach with the step limit as it is.
TEST(ErrorCause, TheSumsStepsNameItsPosition) {
    Carried r{};
    r.row = 7;
    r.column = 639;
    for (CodePlace place : {CodePlace::sumLog, CodePlace::sumDivision, CodePlace::scaledSum, CodePlace::sumColour})
        EXPECT_EQ(errorCause({errorNumber::overflow, place}, Entries{}, r), "the sum overflowed at row 7, column 639");
}

// A finished run, or a break, notes no cause.
TEST(ErrorCause, NoneWithoutAnError) {
    CauseNotingPlatform platform;
    typeEntries(platform, {"1", "0", "0", "0", "0"});
    platform.typeText("k");
    runProgramOn(platform);
    EXPECT_TRUE(platform.causes.empty());
}

}  // namespace
