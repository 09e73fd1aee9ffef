// The preview of a gesture: the picture moved and scaled as the gesture
// moves the plane, nearest neighbour, black where it has nothing.
#include <gtest/gtest.h>

#include "platform/frameBuffer.h"
#include "platform/sdl/previewPicture.h"

using namespace kalmeron;

namespace {

// Each pixel names its column and row (mod 16 would repeat; the tests look
// at few enough pixels to tell them apart by a formula).
AttributePicture gradient() {
    AttributePicture picture(frameWidth * frameHeight);
    for (int y = 0; y < frameHeight; ++y)
        for (int x = 0; x < frameWidth; ++x) picture[y * frameWidth + x] = uint8_t((x / 40 + y / 30 * 3) % 16);
    return picture;
}

uint8_t at(const AttributePicture& p, int x, int y) { return p[y * frameWidth + x]; }

TEST(PreviewPicture, ZoomKeepsThePointAndScalesAboutIt) {
    AttributePicture picture = gradient();
    AttributePicture zoomed = zoomedPicture(picture, 200, 150, 2);
    EXPECT_EQ(at(zoomed, 200, 150), at(picture, 200, 150));
    EXPECT_EQ(at(zoomed, 0, 0), at(picture, 100, 75));
    EXPECT_EQ(at(zoomed, 639, 479), at(picture, 419, 314));
    AttributePicture out = zoomedPicture(picture, 320, 240, 0.5);
    EXPECT_EQ(at(out, 0, 0), 0) << "beyond the old picture: black";
    EXPECT_EQ(at(out, 320 + 100, 240), at(picture, 320 + 200, 240));
}

TEST(PreviewPicture, ShiftAndPartAndOutline) {
    AttributePicture picture = gradient();
    AttributePicture shifted = shiftedPicture(picture, 45, -35);
    EXPECT_EQ(at(shifted, 100, 100), at(picture, 55, 135));
    EXPECT_EQ(at(shifted, 10, 10), 0);
    AttributePicture part = partPicture(picture, 160, 120, 320, 240);
    EXPECT_EQ(at(part, 0, 0), at(picture, 160, 120));
    EXPECT_EQ(at(part, 639, 479), at(picture, 479, 359));
    AttributePicture outlined = outlinedPicture(picture, 100, 100, 40, 30, 15);
    EXPECT_EQ(at(outlined, 100, 115), 15);
    EXPECT_EQ(at(outlined, 140, 130), 15);
    EXPECT_EQ(at(outlined, 120, 115), at(picture, 120, 115));
}

}  // namespace
