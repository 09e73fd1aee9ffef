#pragma once
// One line of progress for a terminal: the rows done, the percentage and
// the time left at the rate so far. It appears only once the work has taken
// a second, is redrawn in place a few times a second at most, and is wiped
// off the line at the end.
#include <chrono>
#include <cstdio>
#include <string>

namespace kalmeron {

using ProgressClock = std::chrono::steady_clock;

struct ProgressLine {
    std::FILE* out;
    ProgressClock::time_point start;
    ProgressClock::time_point drawnAt{};
    size_t drawnLength = 0;  // 0: nothing on the line

    // `rowsDone` of `rows` are done, `fraction` of the work, at `now`.
    void show(int rowsDone, int rows, double fraction, ProgressClock::time_point now);
    // Leaves the line as it was before the first drawing.
    void erase();
};

// "row 3120 of 7681  40%  1:12 left": the time left from `elapsed` for
// `fraction`, in minutes and seconds (hours too, past an hour); none
// before there is a rate to tell it from.
std::string progressText(int rowsDone, int rows, double fraction, std::chrono::duration<double> elapsed);

}  // namespace kalmeron
