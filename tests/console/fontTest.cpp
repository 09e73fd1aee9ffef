/*
 * Checks the shapes in the 256-glyph table cp437Glyphs, 16 rows of one byte each, with the high
 * bit as the leftmost pixel. Some glyphs are compared exactly, such as the blocks and the blanks;
 * others are held to loose properties of their ink, so a redrawn font can still pass.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstring>

#include "console/font.h"

using namespace kalmeron;

namespace {

int inkOf(int code) {
    int pixels = 0;
    for (uint8_t row : cp437Glyphs[code]) pixels += std::popcount(row);
    return pixels;
}

// Rows 0 to 7 of code 220 are empty and rows 8 to 15 full, so the split falls at the middle of the
// cell.
TEST(Cp437Font, CursorBlocksAreExact) {
    for (int row = 0; row < 16; ++row) {
        EXPECT_EQ(cp437Glyphs[219][row], 0xFF) << "full block, row " << row;
        EXPECT_EQ(cp437Glyphs[220][row], row < 8 ? 0x00 : 0xFF) << "lower half block, row " << row;
    }
}

TEST(Cp437Font, BlankCodesAreBlankAndEveryOtherCodeHasInk) {
    for (int code = 0; code < 256; ++code) {
        bool blank = code == 0 || code == 32 || code == 255;
        if (blank)
            EXPECT_EQ(inkOf(code), 0) << "code " << code;
        else
            EXPECT_GT(inkOf(code), 0) << "code " << code;
    }
}

TEST(Cp437Font, LetterAHasAPeakTwoLegsAndACrossbar) {
    const uint8_t(&a)[16] = cp437Glyphs[int('A')];
    int top = 0, bottom = 15;
    while (top < 16 && a[top] == 0) ++top;
    while (bottom >= 0 && a[bottom] == 0) --bottom;
    // A glyph without ink leaves top at 16 and bottom at -1; stopping here keeps the reads of
    // a[top] and a[bottom] inside the array.
    ASSERT_LT(top, bottom);
    EXPECT_GE(bottom - top, 6) << "a capital stands at least 7 rows tall";
    EXPECT_LE(std::popcount(a[top]), 2) << "narrow at the apex";
    // The bottom row has two separate legs: ink, a gap, ink.
    uint8_t base = a[bottom];
    int runs = 0;
    // A run is counted at its leftmost pixel: a set bit at 7, or one whose next higher bit is
    // clear. For 11000110, bits 7 and 2 qualify, giving 2.
    for (int bit = 7; bit >= 0; --bit)
        if ((base >> bit & 1) && (bit == 7 || !(base >> (bit + 1) & 1))) ++runs;
    EXPECT_EQ(runs, 2);
    bool crossbar = false;
    for (int row = top + 1; row < bottom; ++row) crossbar = crossbar || std::popcount(a[row]) >= 4;
    EXPECT_TRUE(crossbar);
}

TEST(Cp437Font, PictureGlyphsDifferFromEachOther) {
    // The codes below 32 must be the distinct pictures, not one placeholder box.
    for (int first = 1; first < 32; ++first)
        for (int second = first + 1; second < 32; ++second)
            EXPECT_NE(0, std::memcmp(cp437Glyphs[first], cp437Glyphs[second], 16)) << first << " vs " << second;
}

TEST(Cp437Font, HorizontalBoxLineCrossesTheWholeCell) {
    int fullRows = 0;
    for (int row = 0; row < 16; ++row) {
        uint8_t bits = cp437Glyphs[196][row];
        if (bits == 0xFF)
            ++fullRows;
        else
            EXPECT_EQ(bits, 0x00) << "row " << row;
    }
    EXPECT_GE(fullRows, 1);
    EXPECT_LE(fullRows, 2);
    // It is the same line that the vertical-and-horizontal cross (197) passes through.
    for (int row = 0; row < 16; ++row)
        if (cp437Glyphs[196][row] == 0xFF) {
            EXPECT_EQ(cp437Glyphs[197][row], 0xFF);
        }
}

}  // namespace
