#pragma once
// One line of progress for a terminal: the rows done, the percentage and
// the time left at the rate so far. It appears only once the work has taken
// a second, is redrawn in place a few times a second at most, and is wiped
// off the line at the end.
//
// Its text never reaches the terminal's last column, so that it never
// wraps, and the width is read afresh at each drawing: a resize (SIGWINCH)
// is followed at the next one, with no signal handler. The cursor is left
// at the line's start and each drawing erases from there to the end of the
// screen, so that a terminal that rewraps the line on a resize keeps none
// of it either.
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

namespace kalmeron {

using ProgressClock = std::chrono::steady_clock;

struct ProgressLine {
    std::FILE* out;
    ProgressClock::time_point start;
    // A terminal without erase sequences (TERM=dumb): spaces blank the line.
    bool plain = false;
    // The terminal's width now; by default asked of `out`'s terminal (80
    // when it does not say).
    std::function<int()> columns;
    ProgressClock::time_point drawnAt{};
    bool drawn = false;      // something is on the line
    size_t drawnLength = 0;  // how much, for `plain`

    // `rowsDone` of `rows` are done, `fraction` of the work, at `now`.
    void show(int rowsDone, int rows, double fraction, ProgressClock::time_point now);
    // Leaves the line as it was before the first drawing.
    void erase();

private:
    size_t width() const;
};

// "row 3120 of 7680  40%  1:12 left": the time left from `elapsed` for
// `fraction`, in minutes and seconds (hours too, past an hour); none
// before there is a rate to tell it from. The longest of that, "40%  1:12
// left" and "40%" that fits in `room` characters; empty if none does.
std::string progressText(int rowsDone, int rows, double fraction, std::chrono::duration<double> elapsed,
                         size_t room);

}  // namespace kalmeron
