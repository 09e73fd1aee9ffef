#include "app/render/renderPicture.h"

#include "console/colourAttribute.h"
#include "platform/frameBuffer.h"
#include "renderer/fastScan/parallelScan.h"
#include "renderer/scan/scan.h"

namespace kalmeron {

namespace {

constexpr ScanGrid grid = screenSize::grid;
// Points between two looks at the clock.
constexpr int pointsPerClockRead = 1024;

struct FrameEnv {
    std::vector<uint8_t>& attributes;
    ProgressBar* progress;
    int untilClockRead = pointsPerClockRead;
    // The point being plotted and its latest colour: a point plots at every
    // step of its sum loop, and only its last colour stays, so the frame is
    // written once a point.
    int16_t column = -1, row = -1, colour = 0;

    FrameEnv(std::vector<uint8_t>& attributes, ProgressBar* progress) : attributes(attributes), progress(progress) {}

    void poll() {}

    void plot(int16_t x, int16_t y, int16_t c) {
        if (x != column || y != row) [[unlikely]]
            nextPoint(x, y);
        colour = c;
    }

    // As the screen plots: nothing drawn outside the 640x480 view.
    void flush() {
        if (column >= 0 && column < frameWidth && row >= 0 && row < frameHeight)
            attributes[row * frameWidth + column] = colourAttribute(colour);
    }

    void nextPoint(int16_t x, int16_t y) {
        flush();
        column = x;
        row = y;
        if (--untilClockRead > 0) return;
        untilClockRead = pointsPerClockRead;
        if (progress) progress->show((row * grid.columns + column) / double(grid.points()), ProgressClock::now());
    }
};

}  // namespace

Picture renderPicture(const PlaneParameters& parameters, unsigned threads, ProgressBar* progress) {
    Picture picture{std::vector<uint8_t>(frameWidth * frameHeight, 0), std::nullopt};
    FrameEnv env(picture.attributes, progress);
    try {
        RendererState r = planeOf(parameters.firstStep, parameters.x1, parameters.x2, parameters.y1, parameters.y2);
        scanOnCores(r, env, threads);
    } catch (const RunTimeError& error) {
        picture.failure = error;
    }
    env.flush();
    if (progress) progress->erase();
    return picture;
}

}  // namespace kalmeron
