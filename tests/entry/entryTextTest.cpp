// A single written as the entry that gives it back: the fewest digits, and
// read by the prompts' own reading as exactly that single.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "renderer/entry/checkEntry.h"
#include "renderer/entry/entryText.h"

using namespace kalmeron;

namespace {

struct EntryTextCase {
    float value;
    const char* text;
};

const EntryTextCase entryTextCases[] = {
    {1, "1"},
    {-3, "-3"},
    {0, "0"},
    {-0.0f, "-0"},
    {0.1f, "0.1"},
    {-2.5f, "-2.5"},
    {1e-5f, "1e-05"},
    {3.4028235e38f, "3.4028235e+38"},
    {16777216, "16777216"},
    {250, "250"},  // not 2.5e+02: the plain form where it is shorter
    {-12000, "-12000"},
    {1e16f, "1e+16"},
    {0.00025f, "0.00025"},
    {1.4e-45f, "1e-45"},  // the least subnormal
};

TEST(EntryTextTest, FewestDigitsThatReadBack) {
    for (const EntryTextCase& c : entryTextCases) EXPECT_EQ(entryText(c.value), c.text) << c.value;
}

TEST(EntryTextTest, EveryTextReadsBackAsItsSingle) {
    // A spread of singles over the whole range, both signs, subnormals too.
    for (uint32_t bits = 1; bits < 0x7F800000u; bits += 0x0012345Fu) {
        for (uint32_t sign : {0u, 0x80000000u}) {
            float value = std::bit_cast<float>(bits | sign);
            CheckedEntry entry = checkEntry(entryText(value));
            ASSERT_EQ(entry.verdict, CheckedEntry::accepted) << entryText(value);
            EXPECT_EQ(std::bit_cast<uint32_t>(entry.value), bits | sign) << entryText(value);
        }
    }
}

}  // namespace
