// Each place that can fail reports the address it has always reported,
// whatever its source around it says: the named places with their offsets,
// then every failure the program can meet, provoked by its entries, as the
// whole program reports it and as every route of the scan raises it.
#include <gtest/gtest.h>

#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "programRun.h"
#include "renderer/codeAddress.h"
#include "renderer/fastScan/parallelScan.h"
#include "renderer/fastScan/routeChoice.h"
#include "renderer/scan/scan.h"

namespace kalmeron {
void PrintTo(CodePlace place, std::ostream* os) { *os << "place " << static_cast<int>(place); }
}  // namespace kalmeron

using namespace kalmeron;

namespace {

TEST(CodeAddress, EveryPlaceLiesWhereItAlwaysHas) {
    struct Case {
        CodePlace place;
        uint16_t offset;
    } cases[] = {
        {CodePlace::graphicsMode, 0x005C},    {CodePlace::escapeLimit, 0x106C},     {CodePlace::xStep, 0x1084},
        {CodePlace::yStep, 0x1088},           {CodePlace::rowRate, 0x10A8},         {CodePlace::columnRate, 0x10C0},
        {CodePlace::nextColumn, 0x1108},      {CodePlace::nextRow, 0x1118},         {CodePlace::sumLog, 0x2058},
        {CodePlace::sumDivision, 0x2060},     {CodePlace::scaledSum, 0x2074},       {CodePlace::sumColour, 0x2078},
        {CodePlace::warmupFirstStep, 0x20F4}, {CodePlace::warmupOrbit, 0x2110},     {CodePlace::warmupNextStep, 0x2130},
        {CodePlace::sumFirstStep, 0x2154},    {CodePlace::sumOrbit, 0x216C},        {CodePlace::sumTerm, 0x218C},
        {CodePlace::sumNextStep, 0x21E4},     {CodePlace::plot, 0x403C},
    };
    uint16_t base = codeAddress(CodePlace::graphicsMode).base;
    std::set<uint16_t> offsets;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.place));
        CodeAddress address = codeAddress(c.place);
        EXPECT_EQ(address.offset, c.offset);
        EXPECT_EQ(address.base, base);  // one base for the whole run
        offsets.insert(address.offset);
    }
    EXPECT_EQ(offsets.size(), std::size(cases));  // each place a position of its own
}

class NotingPlatform : public FakePlatform {
public:
    void noteReport(std::string_view report) override { reports.emplace_back(report); }
    std::vector<std::string> reports;
};

struct Failure {
    const char* name;
    std::vector<const char*> entries;  // none: the graphics screen cannot be had
    const char* message;
    CodePlace place;
    const char* offset;  // as the report writes it
};

void PrintTo(const Failure& f, std::ostream* os) { *os << f.name; }

// The failures a run can meet; the other places cannot fail with the
// screen's size and the step limit as they are.
const Failure failures[] = {
    {"noGraphicsScreen", {}, "Illegal function call", CodePlace::graphicsMode, "005C"},
    {"firstStepPast32767", {"40000", "2", "4", "2", "4"}, "Overflow", CodePlace::warmupFirstStep, "20F4"},
    {"negativeStepHasNoRate", {"-1", "0", "0", "0", "0"}, "Subscript out of range", CodePlace::warmupOrbit, "2110"},
    {"warmupOrbitPastTheLargestSingle", {"1", "-1E14", "1E14", "-1E14", "1E14"}, "Overflow", CodePlace::warmupOrbit,
     "2110"},
    {"negativeStepAfterAWarmupEscape", {"-2", "-1E17", "1E17", "-1E17", "1E17"}, "Subscript out of range",
     CodePlace::sumOrbit, "216C"},
    {"sumOrbitMidScan", {"256", "0", "0", "0", "2E14"}, "Overflow", CodePlace::sumOrbit, "216C"},
    {"termAfterAnEscapeCarriesTheSum", {"1", "0", "1.28E-4", "0", "4.8E25"}, "Overflow", CodePlace::sumTerm, "218C"},
    {"lastColumnsRatePastTheLargestSingle", {"1", "6.73249419E33", "3.4028234E38", "2", "4"}, "Overflow",
     CodePlace::columnRate, "10C0"},
    {"lastRowsRatePastTheLargestSingle", {"0", "2", "4", "2.32919458E31", "3.4028234E38"}, "Overflow",
     CodePlace::rowRate, "10A8"},
};

class CodeAddressOfAFailure : public testing::TestWithParam<Failure> {};

struct QuietSink : ScanSink {
    void poll() override {}
    void plot(int16_t, int16_t, int16_t) override {}
};

// The whole program types the entries and reports the failure's address;
// the scan raises it at the same place on every route.
TEST_P(CodeAddressOfAFailure, IsReportedWhereItAlwaysWas) {
    const Failure& f = GetParam();
    NotingPlatform platform;
    if (f.entries.empty())
        platform.graphicsAvailable = false;
    else
        for (const char* entry : f.entries) platform.typeText(std::string(entry) + "\r");
    platform.typeText("k");
    ProgramRun run = runProgramOn(platform);
    EXPECT_EQ(run.exitStatus, 0);
    ASSERT_EQ(platform.reports.size(), 1u);
    std::smatch parts;
    const std::regex report("(.*) in line No line number in module KALMERON at address ([0-9A-F]{4}):([0-9A-F]{4})");
    ASSERT_TRUE(std::regex_match(platform.reports[0], parts, report)) << platform.reports[0];
    EXPECT_EQ(parts[1].str(), f.message);
    EXPECT_EQ(parts[3].str(), f.offset);
    EXPECT_EQ(std::stoi(parts[2], nullptr, 16), codeAddress(f.place).base);
    if (f.entries.empty()) return;

    const DerivedPlane plane = planeOf(run.state.entries);
    QuietSink sink;
    auto placeOn = [&](Route route, unsigned threads) {
        SCOPED_TRACE(routeName(route));
        Carried r{};
        try {
            scan(plane, r, sink, {route, threads, {}});
            ADD_FAILURE() << "no failure";
        } catch (const RunTimeError& e) {
            EXPECT_STREQ(errorMessage(e.code), f.message);
            EXPECT_EQ(e.where, f.place);
        }
    };
    placeOn(Route::reference, 1);
    if (workersCanShare(plane, 3)) placeOn(Route::workers, 3);
    if (lanesTakePlane(plane)) placeOn(Route::lanes, 1);
}

INSTANTIATE_TEST_SUITE_P(Failures, CodeAddressOfAFailure, testing::ValuesIn(failures),
                         [](const testing::TestParamInfo<Failure>& info) { return std::string(info.param.name); });

}  // namespace
