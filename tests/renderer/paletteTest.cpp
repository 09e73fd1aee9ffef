/*
 * Switches a test console to graphics and compares the sixteen colours its platform then holds
 * with the shared table, entry by entry, then pins entries 6 and 15 to literal numbers that do not
 * depend on the console.
 */
#include <gtest/gtest.h>

#include "console/palette.h"
#include "consoleFixture.h"

using namespace kalmeron;

namespace {

TEST(Palette, ScreenShowsTheSharedColours) {
    TestConsole console;
    console.graphics();
    const Rgb (&shared)[16] = modeTwelvePalette();
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(console.platform.palette[i].r, shared[i].r) << i;
        EXPECT_EQ(console.platform.palette[i].g, shared[i].g) << i;
        EXPECT_EQ(console.platform.palette[i].b, shared[i].b) << i;
    }
    // Registers scaled by 255/63 and rounded: 42 gives 170, 21 gives 85.
    EXPECT_EQ(shared[6].r, 170);
    EXPECT_EQ(shared[6].g, 85);
    EXPECT_EQ(shared[6].b, 0);
    EXPECT_EQ(shared[15].r, 255);
}

}  // namespace
