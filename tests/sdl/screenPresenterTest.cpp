#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "platform/sdl/screenPresenter.h"

using namespace kalmeron;

namespace {

// Sixteen colours no two alike, none black, so that a pixel's colour names
// its attribute and black is the border alone.
struct TestPalette {
    Rgb colours[16];
    TestPalette() {
        for (int i = 0; i < 16; ++i)
            colours[i] = {uint8_t(40 + i * 13), uint8_t(250 - i * 11), uint8_t(i % 2 ? 200 - i * 5 : 30 + i * 7)};
    }
};
const TestPalette palette;
const Rgb (&testPalette)[16] = palette.colours;

// An attribute for every frame pixel; the high bits (the blink and the
// cursor's) must not reach the screen.
uint8_t patternAt(int x, int y) { return uint8_t((x / 3 + y * 5) % 16 | (x % 7 == 0 ? 0x30 : 0)); }

std::unique_ptr<FrameBuffer> patternFrame() {
    auto frame = std::make_unique<FrameBuffer>();
    for (int y = 0; y < frameHeight; ++y)
        for (int x = 0; x < frameWidth; ++x) frame->set(x, y, patternAt(x, y));
    frame->touch();
    return frame;
}

struct Colour {
    uint8_t r, g, b;
    friend bool operator==(Colour, Colour) = default;
};

Colour colourAt(SDL_Surface* surface, int x, int y) {
    const uint8_t* at = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch +
                        x * surface->format->BytesPerPixel;
    uint32_t pixel = 0;
    std::memcpy(&pixel, at, surface->format->BytesPerPixel);  // little-endian, as SDL's packed formats are here
    Colour colour{};
    SDL_GetRGB(pixel, surface->format, &colour.r, &colour.g, &colour.b);
    return colour;
}

Colour colourOf(uint8_t attribute) {
    Rgb rgb = testPalette[attribute & 15];
    return {rgb.r, rgb.g, rgb.b};
}

// A surface in place of the window's, and the presents it got.
struct SurfaceTarget {
    SDL_Surface* surface = nullptr;
    bool lost = false;  // the window system has taken the surface away for now
    std::vector<std::optional<SDL_Rect>> updates;  // nullopt: the whole surface

    SurfaceTarget(int width, int height, uint32_t format = SDL_PIXELFORMAT_RGB888)
        : surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 0, format)) {
        EXPECT_NE(surface, nullptr) << SDL_GetError();
    }
    ~SurfaceTarget() { SDL_FreeSurface(surface); }

    PresentTarget target() {
        return {.surface = [this] { return lost ? nullptr : surface; },
                .update = [this](const SDL_Rect* area) {
                    updates.push_back(area ? std::optional<SDL_Rect>(*area) : std::nullopt);
                }};
    }

    void fill(Colour colour) { SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, colour.r, colour.g, colour.b)); }
};

const Colour white{255, 255, 255};
const Colour black{0, 0, 0};

// Every surface pixel inside `place` shows the frame pixel its scale puts
// there, every one outside is `outside`. Stops at the first wrong pixel.
void expectPicture(SDL_Surface* surface, SDL_Rect place, int scale, const FrameBuffer& frame, Colour outside) {
    for (int y = 0; y < surface->h; ++y)
        for (int x = 0; x < surface->w; ++x) {
            bool inside = x >= place.x && x < place.x + place.w && y >= place.y && y < place.y + place.h;
            Colour expected = inside ? colourOf(frame.at((x - place.x) / scale, (y - place.y) / scale)) : outside;
            Colour got = colourAt(surface, x, y);
            if (got != expected) {
                ADD_FAILURE() << "pixel " << x << "," << y << (inside ? " (picture)" : " (border)") << " is "
                              << int(got.r) << "," << int(got.g) << "," << int(got.b) << ", not " << int(expected.r)
                              << "," << int(expected.g) << "," << int(expected.b);
                return;
            }
        }
}

void waitAFramePeriod() { std::this_thread::sleep_for(ScreenPresenter::framePeriod + std::chrono::milliseconds(2)); }

TEST(ScreenPresenter, OpenDrawsTheWholeFrameAtTheLargestWholeScaleCentredOnBlack) {
    struct Case {
        const char* name;
        int width, height;
        uint32_t format;
        SDL_Rect place;
        int scale;
    };
    const Case cases[] = {
        {"exactly 640x480", 640, 480, SDL_PIXELFORMAT_RGB888, {0, 0, 640, 480}, 1},
        {"twice, with a border", 1400, 1000, SDL_PIXELFORMAT_RGB888, {60, 20, 1280, 960}, 2},
        {"three times, wide", 2100, 1440, SDL_PIXELFORMAT_ARGB8888, {90, 0, 1920, 1440}, 3},
        {"once, tall", 700, 900, SDL_PIXELFORMAT_BGR888, {30, 210, 640, 480}, 1},
        {"24-bit", 1300, 970, SDL_PIXELFORMAT_RGB24, {10, 5, 1280, 960}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurfaceTarget target(c.width, c.height, c.format);
        target.fill(white);  // what the window held before: the border must not keep it
        auto frame = patternFrame();
        ScreenPresenter presenter(target.target());
        presenter.open(*frame, testPalette);
        expectPicture(target.surface, c.place, c.scale, *frame, black);
        ASSERT_EQ(target.updates.size(), 1u);
        EXPECT_FALSE(target.updates[0]) << "the whole surface is presented";
        // What it showed is what a saved screen holds.
        for (int y : {0, 17, 479})
            for (int x : {0, 5, 639}) EXPECT_EQ(presenter.shownAttributes()[y * frameWidth + x], patternAt(x, y) & 15);
        EXPECT_FALSE(frame->dirty.load()) << "the frame's marks were taken";
    }
}

TEST(ScreenPresenter, PresentsOnlyTheRowsDrawnSinceTheLastPresent) {
    SurfaceTarget target(1400, 1000);
    auto frame = patternFrame();
    ScreenPresenter presenter(target.target());
    presenter.open(*frame, testPalette);
    target.updates.clear();

    // Rows the presenter must leave alone are painted over on the surface:
    // a present that redraws them shows up.
    target.fill(white);
    for (int x = 0; x < frameWidth; ++x) {
        frame->set(x, 100, 3);
        frame->set(x, 102, 0x1C);
    }
    frame->touch();
    presenter.presentChanges();

    ASSERT_EQ(target.updates.size(), 1u);
    ASSERT_TRUE(target.updates[0]) << "a part, not the whole surface";
    SDL_Rect area = *target.updates[0];
    // Frame rows 100 to 102 at scale 2, placed 60, 20: the one untouched row
    // between them is in the span and drawn again, as it is in the frame.
    EXPECT_EQ(area.x, 60);
    EXPECT_EQ(area.y, 20 + 200);
    EXPECT_EQ(area.w, 1280);
    EXPECT_EQ(area.h, 6);
    for (int y = 0; y < target.surface->h; ++y) {
        bool drawn = y >= area.y && y < area.y + area.h;
        for (int x : {0, 59, 60, 700, 1339, 1340, 1399}) {
            bool inPicture = x >= 60 && x < 1340;
            Colour expected = drawn && inPicture ? colourOf(frame->at((x - 60) / 2, (y - 20) / 2)) : white;
            ASSERT_EQ(colourAt(target.surface, x, y), expected) << "pixel " << x << "," << y;
        }
    }
    EXPECT_EQ(colourAt(target.surface, 61, 20 + 200), colourOf(3));
    EXPECT_EQ(colourAt(target.surface, 61, 20 + 205), colourOf(12));
    EXPECT_EQ(presenter.shownAttributes()[102 * frameWidth], 12);

    // Nothing drawn since: nothing presented.
    presenter.presentChanges();
    waitAFramePeriod();
    presenter.presentIfDue();
    EXPECT_EQ(target.updates.size(), 1u);
}

TEST(ScreenPresenter, PresentIfDueShowsTheChangesOnceAFramePeriodHasPassed) {
    SurfaceTarget target(640, 480);
    auto frame = patternFrame();
    ScreenPresenter presenter(target.target());
    presenter.open(*frame, testPalette);
    target.updates.clear();

    frame->set(10, 479, 7);
    frame->touch();
    EXPECT_GE(presenter.msUntilDue(false), 0);
    EXPECT_LE(presenter.msUntilDue(false), 17) << "a drawn frame is due within a frame period";
    waitAFramePeriod();
    EXPECT_EQ(presenter.msUntilDue(true), 0) << "due now, waiting program or not";
    presenter.presentIfDue();
    ASSERT_EQ(target.updates.size(), 1u);
    ASSERT_TRUE(target.updates[0]);
    EXPECT_EQ(target.updates[0]->y, 479);
    EXPECT_EQ(target.updates[0]->h, 1);
    EXPECT_EQ(colourAt(target.surface, 10, 479), colourOf(7));

    // Nothing drawn: a program that waits for a key lets the main thread
    // sleep for good, one that runs has it look again a frame period on.
    EXPECT_EQ(presenter.msUntilDue(true), -1);
    EXPECT_EQ(presenter.msUntilDue(false), 17);
}

TEST(ScreenPresenter, RedrawAllDrawsTheBorderAndEveryRowAgain) {
    SurfaceTarget target(1400, 1000);
    auto frame = patternFrame();
    ScreenPresenter presenter(target.target());
    presenter.open(*frame, testPalette);
    target.updates.clear();

    target.fill(white);  // the window system lost what was shown
    presenter.redrawAll();
    EXPECT_GE(presenter.msUntilDue(true), 0) << "a redraw is due whether or not the program waits";
    waitAFramePeriod();
    presenter.presentIfDue();
    ASSERT_EQ(target.updates.size(), 1u);
    EXPECT_FALSE(target.updates[0]);
    expectPicture(target.surface, {60, 20, 1280, 960}, 2, *frame, black);
}

TEST(ScreenPresenter, RowsTakenWhileTheSurfaceIsGoneShowOnceItIsBack) {
    SurfaceTarget target(1280, 960);
    auto frame = patternFrame();
    ScreenPresenter presenter(target.target());
    presenter.open(*frame, testPalette);
    target.updates.clear();

    // The window is being resized: no surface for this present, which still
    // takes the frame's marks.
    target.lost = true;
    for (int x = 0; x < frameWidth; ++x) frame->set(x, 5, 9);
    frame->touch();
    presenter.presentChanges();
    EXPECT_TRUE(target.updates.empty());
    EXPECT_FALSE(frame->dirty.load());

    // Back, with nothing drawn since: the whole picture, row 5 included.
    target.lost = false;
    target.fill(white);
    waitAFramePeriod();
    presenter.presentIfDue();
    ASSERT_EQ(target.updates.size(), 1u);
    EXPECT_FALSE(target.updates[0]);
    expectPicture(target.surface, {0, 0, 1280, 960}, 2, *frame, black);
    EXPECT_EQ(colourAt(target.surface, 0, 11), colourOf(9));
}

TEST(ScreenPresenter, OpenAgainTakesTheNewPaletteAndFrame) {
    SurfaceTarget target(640, 480);
    auto first = patternFrame();
    ScreenPresenter presenter(target.target());
    presenter.open(*first, testPalette);
    presenter.close();
    EXPECT_FALSE(presenter.isOpen());

    Rgb reversed[16];
    for (int i = 0; i < 16; ++i) reversed[i] = testPalette[15 - i];
    auto second = std::make_unique<FrameBuffer>();
    for (int y = 0; y < frameHeight; ++y) second->fillRow(y, uint8_t(y % 16));
    target.updates.clear();
    presenter.open(*second, reversed);
    ASSERT_EQ(target.updates.size(), 1u);
    for (int y : {0, 1, 15, 479}) {
        Rgb rgb = reversed[y % 16];
        EXPECT_EQ(colourAt(target.surface, 320, y), (Colour{rgb.r, rgb.g, rgb.b})) << "row " << y;
    }
    EXPECT_EQ(presenter.palette()[0].r, testPalette[15].r);
}

}  // namespace

namespace {

// The preview of a new view: shown in place of the frame, over its close
// and the next open, under the rows the next frame's scan has drawn, and
// gone with dropUnder.
TEST(ScreenPresenter, ShowsThePreviewUnderTheRowsTheScanHasDrawn) {
    SurfaceTarget target(640, 480);
    auto frame = patternFrame();
    ScreenPresenter presenter(target.target());
    presenter.open(*frame, testPalette);
    std::vector<uint8_t> preview(frameWidth * frameHeight, 7);
    presenter.showUnder(preview);
    waitAFramePeriod();
    presenter.presentIfDue();
    EXPECT_EQ(colourAt(target.surface, 10, 10), colourOf(7));
    EXPECT_EQ(presenter.displayed(), preview);
    // The run ends and the next opens its own frame: still the preview.
    presenter.close();
    auto next = std::make_unique<FrameBuffer>();
    presenter.open(*next, testPalette);
    EXPECT_EQ(colourAt(target.surface, 320, 400), colourOf(7));
    // The prompts' text before the scan does not show through; after the
    // fifth entry the scan's rows do, down to the lowest with a colour.
    next->set(5, 3, 12);
    next->touch();
    waitAFramePeriod();
    presenter.presentIfDue();
    EXPECT_EQ(colourAt(target.surface, 5, 3), colourOf(7));
    presenter.followScan();
    for (int y = 0; y < frameHeight; ++y) next->fillRow(y, 0);
    next->fillRow(0, 2);
    next->fillRow(100, 3);  // rows 1 to 99 black in the new picture, and drawn
    next->touch();
    waitAFramePeriod();
    presenter.presentIfDue();
    EXPECT_EQ(colourAt(target.surface, 10, 0), colourOf(2));
    EXPECT_EQ(colourAt(target.surface, 10, 50), colourOf(0));
    EXPECT_EQ(colourAt(target.surface, 10, 100), colourOf(3));
    EXPECT_EQ(colourAt(target.surface, 10, 101), colourOf(7));
    EXPECT_EQ(presenter.displayed()[101 * frameWidth], 7);
    presenter.dropUnder();
    waitAFramePeriod();
    presenter.presentIfDue();
    EXPECT_EQ(colourAt(target.surface, 10, 101), colourOf(0));
    EXPECT_FALSE(presenter.hasUnder());
}

}  // namespace
