/*
 * Checks the arithmetic that sizes a window for a 640x480 picture, places the picture in the
 * drawable and maps its pixels back to the frame. Tables of inputs with expected results run
 * through initialWindowSize, pictureRect and frameIndexAt. The first test chains two of these: the
 * window size it gets is turned into real pixels and handed to pictureRect, so the two must agree
 * on the scale.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "platform/sdl/pictureScale.h"

using namespace kalmeron;

void PrintTo(PixelSize size, std::ostream* out) { *out << size.width << "x" << size.height; }
void PrintTo(PictureRect rect, std::ostream* out) {
    *out << rect.width << "x" << rect.height << " at " << rect.x << "," << rect.y;
}

namespace {

struct DesktopCase {
    const char* name;
    PixelSize usable;  // logical units
    // Real pixels per logical unit; 0 means unknown and counts as 1.
    double density;
    PixelSize window;  // logical units
    int scale;         // whole multiple of 640x480 real pixels the window then shows
};

// At 150 %, 1280x720 units are 1920x1080 real pixels, which hold 640x480 twice. 1280x960 real
// pixels are 853.3x640 units, and the width is rounded up to 854. A desktop too small for one
// multiple still gets a window for one.
const DesktopCase desktopCases[] = {
    {"1366x768 at 100 %", {1366, 768}, 1, {640, 480}, 1},
    {"1366x768 less a panel", {1366, 740}, 1, {640, 480}, 1},
    {"1920x1080 at 100 %", {1920, 1080}, 1, {1280, 960}, 2},
    {"1920x1080 less a panel", {1920, 1040}, 1, {1280, 960}, 2},
    {"1920x1080 at 150 %", {1280, 720}, 1.5, {854, 640}, 2},
    {"1920x1080 at 125 %", {1536, 864}, 1.25, {1024, 768}, 2},
    {"3840x2160 at 200 %", {1920, 1080}, 2, {1280, 960}, 4},
    {"3840x2160 at 100 %", {3840, 2160}, 1, {2560, 1920}, 4},
    {"2560x1440 at 175 %", {1463, 823}, 1.75, {1098, 823}, 3},
    {"smaller than the screen", {600, 400}, 1, {640, 480}, 1},
    {"smaller at 200 %", {300, 200}, 2, {320, 240}, 1},
    {"unknown density", {1920, 1080}, 0, {1280, 960}, 2},
};

TEST(PictureScale, InitialWindowIsTheLargestWholeMultipleInRealPixels) {
    for (const DesktopCase& c : desktopCases) {
        // A failed EXPECT lets the loop go on, so the trace tells which row failed.
        SCOPED_TRACE(c.name);
        PixelSize window = initialWindowSize(c.usable, c.density);
        EXPECT_EQ(window, c.window);
        // The drawable the desktop then gives must hold that multiple whole.
        double density = c.density > 0 ? c.density : 1;
        // 854x640 units at 1.5 make 1281x960 pixels; the spare column must not change the
        // picture's 1280x960.
        PixelSize drawable{int(std::lround(window.width * density)), int(std::lround(window.height * density))};
        PictureRect picture = pictureRect(drawable);
        EXPECT_EQ(picture.width, 640 * c.scale);
        EXPECT_EQ(picture.height, 480 * c.scale);
    }
}

struct DrawableCase {
    PixelSize drawable;
    PictureRect picture;
};

// Rectangles read x, y, width, height. For 639x480 the exact 4:3 size is 159 steps of 4x3, so
// 636x477, and half of the 3 pixels left over rounds down to 1 on both axes. 2x2 has no room for
// one step, so the picture is empty.
const DrawableCase drawableCases[] = {
    {{640, 480}, {0, 0, 640, 480}},
    {{1280, 960}, {0, 0, 1280, 960}},
    {{1280, 1024}, {0, 32, 1280, 960}},    // full screen on a 5:4 desktop
    {{1920, 1080}, {320, 60, 1280, 960}},  // full screen on a 16:9 desktop
    {{1281, 961}, {0, 0, 1280, 960}},      // odd sizes round the border down
    {{1919, 1439}, {319, 239, 1280, 960}},  // one pixel short of the next multiple
    {{3840, 2160}, {640, 120, 2560, 1920}},
    {{639, 480}, {1, 1, 636, 477}},        // no whole multiple: exact 4:3
    {{400, 300}, {0, 0, 400, 300}},
    {{500, 300}, {50, 0, 400, 300}},
    {{401, 301}, {0, 0, 400, 300}},
    {{2, 2}, {1, 1, 0, 0}},
    {{0, 0}, {0, 0, 0, 0}},
};

TEST(PictureScale, PictureIsCentredWholeMultipleOrExactFourByThree) {
    for (const DrawableCase& c : drawableCases) {
        SCOPED_TRACE(testing::Message() << c.drawable.width << "x" << c.drawable.height);
        EXPECT_EQ(pictureRect(c.drawable), c.picture);
    }
}

TEST(PictureScale, PicturePixelsShowTheNearestFramePixel) {
    struct Case {
        // The expected values follow from the pixel's centre: pixel 238 of 477 gives 238.5 * 480 /
        // 477 = 240, where its left edge would give 239.
        int pixel, pictureSize, frameSize, shown;
    } cases[] = {
        {0, 640, 640, 0},    {639, 640, 640, 639},  // one to one
        {0, 960, 480, 0},    {1, 960, 480, 0},    {2, 960, 480, 1},  {959, 960, 480, 479},  // twice
        {5, 1920, 640, 1},   {1919, 1920, 640, 639},                 // three times
        {0, 477, 480, 0},    {238, 477, 480, 240}, {476, 477, 480, 479},  // a little smaller
        {0, 300, 480, 0},    {1, 300, 480, 2},    {299, 300, 480, 479},   // much smaller
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pixel " << c.pixel << " of " << c.pictureSize);
        EXPECT_EQ(frameIndexAt(c.pixel, c.pictureSize, c.frameSize), c.shown);
    }
}

}  // namespace
