#pragma once
// The renderer's lines on the program's console: the poll and the plot.
#include "console/console.h"
#include "renderer/scan/codePlaces.h"

namespace kalmeron {

struct ConsoleEnv {
    Console& console;
    void poll() { linePoll(console.runTime); }
    void plot(int16_t x, int16_t y, int16_t colour) { plotPoint(console.screen, x, y, colour, CodePlace::plot); }
};

}  // namespace kalmeron
