/*
 * Formats the progress text and redraws it in place, limited by the time since the start and since
 * the last drawing. The length kept between drawings tells show() how far to pad and erase() how
 * much to blank.
 */
#include "app/render/progressLine.h"

#include <algorithm>
#include <cmath>

namespace kalmeron {

namespace {

constexpr auto quietTime = std::chrono::seconds(1);
constexpr auto redrawTime = std::chrono::milliseconds(250);

std::string clockText(long seconds) {
    char text[32];
    // 3725 seconds give "1:02:05", 125 give "2:05".
    if (seconds >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60, seconds % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", seconds / 60, seconds % 60);
    return text;
}

}  // namespace

std::string progressText(int rowsDone, int rows, double fraction, std::chrono::duration<double> elapsed) {
    fraction = std::clamp(fraction, 0.0, 1.0);
    char text[64];
    std::snprintf(text, sizeof text, "row %d of %d %3d%%", rowsDone, rows, static_cast<int>(fraction * 100));
    std::string line = text;
    if (fraction > 0 && elapsed.count() > 0) {
        // Assumes the rate so far holds: 30 s for a fraction of 0.25 leaves 30 * 0.75 / 0.25 = 90
        // s, shown as "1:30 left".
        double left = elapsed.count() * (1 - fraction) / fraction;
        // A tiny fraction makes the estimate huge; the cap keeps it within what lround can return
        // as a long.
        line += "  " + clockText(std::lround(std::min(left, 1e7))) + " left";
    }
    return line;
}

void ProgressLine::show(int rowsDone, int rows, double fraction, ProgressClock::time_point now) {
    if (now - start < quietTime) return;
    // The first drawing, and the first after erase(), skip this wait because the length is then 0.
    if (drawnLength > 0 && now - drawnAt < redrawTime) return;
    std::string text = progressText(rowsDone, rows, fraction, now - start);
    // A shorter line than the last leaves none of the last behind it.
    size_t length = text.size();
    if (length < drawnLength) text.append(drawnLength - length, ' ');
    std::fputs(("\r" + text).c_str(), out);
    std::fflush(out);
    drawnAt = now;
    // The padding counts as drawn, so the length never shrinks before erase().
    drawnLength = std::max(length, drawnLength);
}

void ProgressLine::erase() {
    if (drawnLength == 0) return;
    std::fputs(("\r" + std::string(drawnLength, ' ') + "\r").c_str(), out);
    std::fflush(out);
    drawnLength = 0;
}

}  // namespace kalmeron
