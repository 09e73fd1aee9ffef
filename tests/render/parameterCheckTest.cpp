/*
 * Holds the check of the five drawing numbers to what the prompts accept. One table gives accepted
 * spellings and their values, the other gives refused ones and expects a message for each bad
 * number, led by its parameter's name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/render/parameterCheck.h"

using namespace kalmeron;

namespace {

TEST(RenderParameters, TakeWhatThePromptsTake) {
    // Blanks are dropped even between digits, so "1 2" is 12. &HFFFF is a signed 16-bit number,
    // -1, and an exponent far too small for a single gives 0 instead of a refusal.
    struct Case {
        const char* line;
        float value;
    } cases[] = {{"&H4", 4}, {"1 2", 12}, {"2.5#", 2.5f}, {"-1", -1}, {"", 0}, {" 7 ", 7}, {"5%", 5}, {"&HFFFF", -1},
                 {"-1.5e3", -1500}, {"1d2", 100}, {"1e-99999", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The number under test in every place, so each entry is read from its own argument.
        ParameterCheck check = checkParameters({c.line, "0", c.line, "0", c.line});
        ASSERT_TRUE(check.accepted) << testing::PrintToString(check.refusals);
        EXPECT_EQ(check.parameters.firstStep, c.value);
        EXPECT_EQ(check.parameters.x1, 0);
        EXPECT_EQ(check.parameters.x2, c.value);
        EXPECT_EQ(check.parameters.y1, 0);
        EXPECT_EQ(check.parameters.y2, c.value);
    }
}

TEST(RenderParameters, RefusalsNameEachRefusedParameterWithThePromptsMessage) {
    using V = std::vector<std::string>;
    // The suffix % asks for a 16-bit whole number: 5.5 has a fraction and 40000 is above 32767.
    // Both are reported, so checking goes on after the first refusal.
    struct Case {
        V numbers;
        V refusals;
    } cases[] = {
        {{"abc", "2", "4", "2", "4"}, {"firstStep: 'abc' is not a number"}},
        {{"1", "1,2", "4", "2", "4"}, {"x1: '1,2' is not a number"}},
        {{"1", "2", "1e39", "2", "4"}, {"x2: '1e39' is out of range (Overflow)"}},
        {{"1", "2", "4", "5.5%", "40000%"},
         {"y1: '5.5%' does not fit its type (Type mismatch)", "y2: '40000%' does not fit its type (Type mismatch)"}},
        {{"1", "2", "4", "2", "5!x"}, {"y2: '5!x' is not a number"}},
        // Long arguments are cut, and control characters would act on the terminal.
        {{"1", "2", "4", "2", std::string(45, 'x')}, {"y2: '" + std::string(40, 'x') + "...' is not a number"}},
        {{"1", "2", "4", "2", "\x1b[2J"}, {"y2: '?[2J' is not a number"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.numbers));
        ParameterCheck check = checkParameters(c.numbers);
        EXPECT_FALSE(check.accepted);
        EXPECT_EQ(check.refusals, c.refusals);
    }
}

}  // namespace
