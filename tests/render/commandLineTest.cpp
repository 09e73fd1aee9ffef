/*
 * Tables of argument lists are put through parseCommandLine, and the returned CommandLine is
 * checked against each row. The first test holds lists that must parse as a render, the second
 * those that must be refused with a telling message, along with help and version. Numbers come
 * back as the strings typed, so whether they make sense as numbers plays no part here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/render/commandLine.h"

using namespace kalmeron;

namespace {

// A repeated option's last value wins, so -s32 followed by -s 1 gives scale 1. Long names may be
// shortened, as --out, and single letters joined, as -qv. An option that needs a value takes the
// next argument whatever it looks like, so -o -1 makes -1 the output path. -e5 and -D count as
// numbers, and after -- everything does, --help included.
TEST(RenderCommandLine, OptionsAnywhereBeforeTheEndMarkAndMinusNumbers) {
    using V = std::vector<std::string>;
    struct Case {
        V args;
        // 0 when no count was given.
        unsigned threads;
        std::string output;  // empty: the next free numbered name
        V numbers;
        // These defaults let a row stop early when it expects them.
        int scale = 1;
        bool quiet = false;
        bool verbose = false;
    } cases[] = {
        {{"1", "2", "4", "2", "4"}, 0, "", {"1", "2", "4", "2", "4"}},
        {{"--scale", "8", "1", "2", "4", "2", "4"}, 0, "", {"1", "2", "4", "2", "4"}, 8},
        {{"-s32", "-q", "1", "2", "-s", "1", "4", "2", "4"}, 0, "", {"1", "2", "4", "2", "4"}, 1, true},
        {{"--quiet", "--scale=2", "-t3", "-1", "-2", "-4", "-2", "-4"}, 3, "", {"-1", "-2", "-4", "-2", "-4"}, 2, true},
        {{"-v", "1", "2", "4", "2", "4"}, 0, "", {"1", "2", "4", "2", "4"}, 1, false, true},
        {{"1", "-qv", "2", "4", "2", "--verbose", "4"}, 0, "", {"1", "2", "4", "2", "4"}, 1, true, true},
        {{"--threads", "3", "-o", "a.png", "1", "2", "4", "2", "4"}, 3, "a.png", {"1", "2", "4", "2", "4"}},
        {{"1", "2", "--threads=1", "4", "2", "-o", "-", "4"}, 1, "-", {"1", "2", "4", "2", "4"}},
        {{"-t2", "-ob.png", "1", "2", "4", "2", "4"}, 2, "b.png", {"1", "2", "4", "2", "4"}},
        {{"-t", "5", "--output=c.png", "1", "2", "4", "2", "4"}, 5, "c.png", {"1", "2", "4", "2", "4"}},
        {{"--out", "d.png", "--thread=7", "1", "2", "4", "2", "4"}, 7, "d.png", {"1", "2", "4", "2", "4"}},
        {{"-1", "-2", "-", "-e5", ""}, 0, "", {"-1", "-2", "-", "-e5", ""}},
        {{"-4.5", "-.5", "-&H4", "- 1", "-D"}, 0, "", {"-4.5", "-.5", "-&H4", "- 1", "-D"}},
        {{"-o", "-1", "-2", "-3", "-4", "-5", "-6"}, 0, "-1", {"-2", "-3", "-4", "-5", "-6"}},
        {{"1", "-2", "-t", "1", "-3", "-4", "-5"}, 1, "", {"1", "-2", "-3", "-4", "-5"}},
        {{"--", "-o", "--threads", "--help", "--", "x"}, 0, "", {"-o", "--threads", "--help", "--", "x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        CommandLine line = parseCommandLine(c.args);
        ASSERT_EQ(line.kind, CommandLine::render) << line.problem;
        EXPECT_EQ(line.threads, c.threads);
        EXPECT_EQ(line.outputPath, c.output);
        EXPECT_EQ(line.numbers, c.numbers);
        EXPECT_EQ(line.scale, c.scale);
        EXPECT_EQ(line.quiet, c.quiet);
        EXPECT_EQ(line.verbose, c.verbose);
    }
}

// Arguments after -- are counted as numbers, so -o and x make six there. An unknown letter in a
// group is named alone: -yo is reported as '-y'. --scale at the end lacks its argument, but
// --scale= has an empty one and is refused for its value.
TEST(RenderCommandLine, RefusesBadOptionsAndCounts) {
    using V = std::vector<std::string>;
    struct Case {
        V args;
        // Only a part of the message, so a row can leave out the wording around it. The row with
        // fifty z's shows the cut at 40 characters: two dashes, 38 z's, then the dots.
        std::string problem;
    } cases[] = {
        {{"1", "2", "4", "2"}, "got 4"},
        {{"1", "2", "4", "2", "4", "5"}, "got 6"},
        {{"--", "1", "2", "4", "2", "-o", "x"}, "got 6"},
        {{"--thread-count", "2", "1", "2", "4", "2", "4"}, "unknown option '--thread-count'"},
        {{"--5", "1", "2", "4", "2", "4"}, "unknown option '--5'"},
        {{"-x", "1", "2", "4", "2", "4"}, "unknown option '-x'"},
        {{"-1", "-yo", "a.png", "2", "4", "2", "4"}, "unknown option '-y'"},
        {{"--threads=2", "-xo", "a.png", "1", "2", "4", "2", "4"}, "unknown option '-x'"},
        {{"--help=yes", "1", "2", "4", "2", "4"}, "option '--help' takes no argument"},
        {{"--threads", "0", "1", "2", "4", "2", "4"}, "not '0'"},
        {{"-t1025", "1", "2", "4", "2", "4"}, "not '1025'"},
        {{"--threads=-2", "1", "2", "4", "2", "4"}, "not '-2'"},
        {{"--threads", "2x", "1", "2", "4", "2", "4"}, "not '2x'"},
        {{"--" + std::string(50, 'z'), "1", "2", "4", "2", "4"}, "unknown option '--" + std::string(38, 'z') + "...'"},
        {{"1", "2", "4", "2", "4", "--threads"}, "option '--threads' needs an argument"},
        {{"1", "2", "4", "2", "4", "-o"}, "option '-o' needs an argument"},
        {{"-o", "", "1", "2", "4", "2", "4"}, "-o needs a file name"},
        {{"--scale", "0", "1", "2", "4", "2", "4"}, "--scale wants a whole number from 1 to 32, not '0'"},
        {{"-s33", "1", "2", "4", "2", "4"}, "--scale wants a whole number from 1 to 32, not '33'"},
        {{"--scale=2.0", "1", "2", "4", "2", "4"}, "not '2.0'"},
        {{"--scale", "x", "1", "2", "4", "2", "4"}, "not 'x'"},
        {{"-s", "-2", "1", "2", "4", "2", "4"}, "not '-2'"},
        {{"--scale=", "1", "2", "4", "2", "4"}, "not ''"},
        {{"1", "2", "4", "2", "4", "--scale"}, "option '--scale' needs an argument"},
        {{"--quiet=yes", "1", "2", "4", "2", "4"}, "option '--quiet' takes no argument"},
        {{"--verbose=yes", "1", "2", "4", "2", "4"}, "option '--verbose' takes no argument"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        CommandLine line = parseCommandLine(c.args);
        EXPECT_EQ(line.kind, CommandLine::usageError);
        EXPECT_NE(line.problem.find(c.problem), std::string::npos) << line.problem;
    }
    // --help comes ahead of the unknown --bad and settles the result, although there is only one
    // number. -V does not need five numbers either.
    EXPECT_EQ(parseCommandLine({"1", "--help", "--bad"}).kind, CommandLine::help);
    EXPECT_EQ(parseCommandLine({"-1", "-V"}).kind, CommandLine::version);
}

}  // namespace
