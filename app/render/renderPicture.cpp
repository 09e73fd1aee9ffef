#include "app/render/renderPicture.h"

#include <algorithm>

#include "platform/FrameBuffer.h"
#include "renderer/parallelScan.h"
#include "renderer/scan.h"

namespace {

constexpr int scanColumns = 641, scanRows = 481;
// Plots between two looks at the clock. Only plots count: the sequential
// scan polls at every line of the renderer, where even a counter costs, and
// every point plots at least once.
constexpr int plotsPerClockRead = 4096;

struct FrameEnv {
    std::vector<uint8_t>& attributes;
    ProgressBar* progress;
    int untilClockRead = plotsPerClockRead;

    FrameEnv(std::vector<uint8_t>& attributes, ProgressBar* progress) : attributes(attributes), progress(progress) {}

    void poll() {}

    // As the screen plots: the low 8 bits, anything above 15 shown as 15,
    // nothing drawn outside the 640x480 view.
    void plot(int16_t column, int16_t row, int16_t colour) {
        if (column >= 0 && column < frameWidth && row >= 0 && row < frameHeight)
            attributes[row * frameWidth + column] = static_cast<uint8_t>(std::min(colour & 0xFF, 15));
        if (--untilClockRead > 0) return;
        untilClockRead = plotsPerClockRead;
        if (progress) progress->show((row * scanColumns + column) / double(scanColumns * scanRows), ProgressClock::now());
    }
};

}  // namespace

Picture renderPicture(const PlaneParameters& parameters, unsigned threads, ProgressBar* progress) {
    Picture picture{std::vector<uint8_t>(frameWidth * frameHeight, 0), std::nullopt};
    RendererState r{};
    r.firstStep = parameters.firstStep;
    r.x1 = parameters.x1;
    r.x2 = parameters.x2;
    r.y1 = parameters.y1;
    r.y2 = parameters.y2;
    FrameEnv env(picture.attributes, progress);
    try {
        derivePlane(r, env);
        scanOnCores(r, env, threads);
    } catch (const RunTimeError& error) {
        picture.failure = error;
    }
    if (progress) progress->erase();
    return picture;
}
