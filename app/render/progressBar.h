#pragma once
// A one-line progress bar for a terminal: it appears only once the work has
// taken a second, redraws only when the shown percentage changes, and is
// wiped off the line at the end.
#include <chrono>
#include <cstdio>
#include <string>

namespace kalmeron {

using ProgressClock = std::chrono::steady_clock;

struct ProgressBar {
    std::FILE* out;
    ProgressClock::time_point start;
    int shownPercent = -1;  // -1: nothing on the line yet

    // `fraction` of the work done at `now`.
    void show(double fraction, ProgressClock::time_point now);
    // Leaves the line as it was before the bar.
    void erase();
};

// The text that one drawing writes, from its carriage return on.
std::string progressLine(int percent);

}  // namespace kalmeron
