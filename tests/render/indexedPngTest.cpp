/*
 * Checks the indexed PNG writer's two ways to fail, an attribute with no palette entry and a
 * stream that takes no bytes: each returns false and leaves the reason in error.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "capturedStream.h"
#include "console/palette.h"
#include "platform/png/indexedPng.h"

using namespace kalmeron;

namespace {

TEST(IndexedPng, RefusesAttributesOutsideThePaletteAndReportsWriteFailures) {
    std::vector<uint8_t> frame(frameWidth * frameHeight, 15);
    // The palette ends at 15, so 16 is the first attribute outside it; row 3, column 7 is reported
    // as (7, 3).
    frame[3 * frameWidth + 7] = 16;
    CapturedStream out;
    std::string error;
    EXPECT_FALSE(writeIndexedPng(out.file, frame.data(), modeTwelvePalette(), error));
    EXPECT_EQ(error, "attribute 16 at pixel (7, 3) is outside the palette");
    EXPECT_EQ(out.text(), "");

    frame[3 * frameWidth + 7] = 0;
    std::FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    error.clear();
    EXPECT_FALSE(writeIndexedPng(full, frame.data(), modeTwelvePalette(), error));
    EXPECT_EQ(error, "No space left on device");
    std::fclose(full);
}

}  // namespace
