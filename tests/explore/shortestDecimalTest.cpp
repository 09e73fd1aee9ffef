// The edges a gesture gives, as a person would type them: the fewest
// digits within a quarter of a pixel, ties to the even digit, and the
// single the prompts read from that text.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "explore/shortestDecimal.h"
#include "renderer/entry/checkEntry.h"

using namespace kalmeron;

namespace {

struct ShortestCase {
    double target, tolerance;
    const char* text;  // nullptr: none (an overflow)
};

const ShortestCase shortestCases[] = {
    // The zoom's old links: 0.8, not 0.79999995.
    {0.7999999523162842, 0.00234375, "0.8"},
    {0.20000003278255463, 0.00234375, "0.2"},
    // The fewest digits win over the nearest.
    {1.26, 0.3, "1"},
    {1.26, 0.05, "1.3"},
    {123.456, 0.01, "123.46"},
    // Exact ties: to the even last digit; 9 against 10 goes to 10.
    {0.25, 0.05, "0.2"},
    {0.75, 0.06, "0.8"},
    {0.75, 0.05, "0.75"},  // 0.7 and 0.8 are on the edges, and read as singles outside
    {15, 5, "20"},
    {9.5, 0.5, "10"},
    {-0.25, 0.05, "-0.2"},
    // Signs; a range over zero is zero.
    {-2.0000001, 0.001, "-2"},
    {0.001, 0.002, "0"},
    {-0.001, 0.002, "0"},
    {0, 0.1, "0"},
    // Plain from 1e-6 to below 1e9, the exponent form outside.
    {1.5e-7, 1e-9, "1.5e-7"},
    {0.0000015, 1e-8, "0.0000015"},
    {2.5e9, 1e6, "2.5e9"},
    {-123456789, 0.1, "-123456790"},
    // Subnormal singles: the shortest that reads as one inside.
    {1.401298464324817e-45, 1e-46, "1.4e-45"},
    {-3e-39, 1e-42, "-3e-39"},
    // Narrower than the singles there: the shortest text of the nearest single.
    {1234567890, 10, "1.234568e9"},
    {3.4028234663852886e38, 1e20, "3.4028235e38"},  // the largest single
    {1.0000000001, 1e-12, "1"},
    {3e-39, 1e-60, "3e-39"},
    {1e-47, 1e-48, "0"},  // below half the least subnormal
    // Beyond the largest single.
    {3.5e38, 1, nullptr},
    {3.4028235677973366e38, 1e20, nullptr},  // halfway to the next binade rounds up, to infinity
    {-3.5e38, 1, nullptr},
    {3.4e38, 1e30, "3.4e38"},
};

TEST(ShortestDecimal, GivesTheFewestDigitsWithinTheTolerance) {
    for (const ShortestCase& c : shortestCases) {
        SCOPED_TRACE(testing::Message() << c.target << " within " << c.tolerance);
        std::optional<TypedNumber> found = shortestDecimal(c.target, c.tolerance);
        if (!c.text) {
            EXPECT_FALSE(found);
            continue;
        }
        ASSERT_TRUE(found);
        EXPECT_EQ(found->text, c.text);
        // The value is the prompts' own reading of the text.
        CheckedEntry entry = checkEntry(found->text);
        ASSERT_EQ(entry.verdict, CheckedEntry::accepted);
        EXPECT_EQ(std::signbit(entry.value), std::signbit(found->value));
        EXPECT_EQ(entry.value, found->value);
    }
}

// Where a decimal is within the tolerance but what the prompts read from
// it is not, a farther one is taken: 16777221 is nearest to 16777221.2, but
// reads as 16777220, outside 16777220.2 to 16777222.2.
TEST(ShortestDecimal, TakesOnlyWhatReadsBackInside) {
    std::optional<TypedNumber> found = shortestDecimal(16777221.2, 1.0);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->text, "16777222");
    EXPECT_EQ(found->value, 16777222.0f);
}

TEST(ShortestDecimal, RefusesWhatIsNoNumber) {
    EXPECT_FALSE(shortestDecimal(NAN, 1));
    EXPECT_FALSE(shortestDecimal(INFINITY, 1));
    EXPECT_FALSE(shortestDecimal(1, -1));
    EXPECT_FALSE(shortestDecimal(1, INFINITY));
}

TEST(ShortestDecimal, WritesDecimalsAsTyped) {
    EXPECT_EQ(decimalText(false, "8", -1), "0.8");
    EXPECT_EQ(decimalText(true, "25", 1), "-25");
    EXPECT_EQ(decimalText(false, "3", 2), "300");
    EXPECT_EQ(decimalText(false, "15", -7), "1.5e-7");
    EXPECT_EQ(decimalText(false, "1", -6), "0.000001");
    EXPECT_EQ(decimalText(false, "1", 9), "1e9");
    EXPECT_EQ(decimalText(false, "123456789", 8), "123456789");
    EXPECT_EQ(decimalText(false, "1234", 1), "12.34");
}

}  // namespace
