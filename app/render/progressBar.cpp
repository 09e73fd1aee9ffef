/*
 * Draws a bar of fixed width over itself by starting each drawing with a carriage return. The
 * percentage last shown decides whether show() redraws and whether erase() has anything to wipe.
 */
#include "app/render/progressBar.h"

#include <algorithm>

namespace kalmeron {

namespace {

constexpr int barWidth = 50;
constexpr auto quietTime = std::chrono::seconds(1);

}  // namespace

std::string progressLine(int percent) {
    // Rounds down: 37 percent fills 18 cells and leaves 32 blank. Both counts need a percentage
    // within 0..100, which show() ensures by clamping.
    int filled = percent * barWidth / 100;
    std::string line = "\r[" + std::string(filled, '#') + std::string(barWidth - filled, ' ') + "] ";
    std::string number = std::to_string(percent);
    return line + std::string(3 - number.size(), ' ') + number + "%";
}

void ProgressBar::show(double fraction, ProgressClock::time_point now) {
    if (now - start < quietTime) return;
    int percent = std::clamp(static_cast<int>(fraction * 100), 0, 100);
    if (percent == shownPercent) return;
    shownPercent = percent;
    std::fputs(progressLine(percent).c_str(), out);
    std::fflush(out);
}

void ProgressBar::erase() {
    if (shownPercent < 0) return;
    std::string blank = "\r" + std::string(progressLine(0).size() - 1, ' ') + "\r";
    std::fputs(blank.c_str(), out);
    std::fflush(out);
    shownPercent = -1;
}

}  // namespace kalmeron
