#pragma once
// The progress line of a movie on a terminal: the frames done, the
// percentage and the time left, drawn as a picture's progress line is
// (after a second, a few times a second at most, wiped at the end).
#include <cstdio>
#include <string>

#include "app/render/progressLine.h"

namespace kalmeron {

struct MovieProgress {
    std::FILE* out;
    ProgressClock::time_point start;
    ProgressClock::time_point drawnAt{};
    size_t drawnLength = 0;

    void show(int framesDone, int frames, ProgressClock::time_point now);
    void erase();
};

// "frame 12 of 240   5%  0:42 left"
std::string movieProgressText(int framesDone, int frames, std::chrono::duration<double> elapsed);

}  // namespace kalmeron
