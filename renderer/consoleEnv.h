#pragma once
// The renderer's lines on the program's console: the poll and the plot.
#include "console/Console.h"
#include "renderer/parallelScan.h"

struct ConsoleEnv {
    Console& console;
    void poll() { linePoll(console.runTime); }
    void plot(int16_t x, int16_t y, int16_t colour) { plotPoint(console.screen, x, y, colour); }
};

// The same for the parallel scan, which settles one point at a time.
struct ConsoleSink : ScanSink {
    explicit ConsoleSink(Console& c) : console(c) {}
    Console& console;
    void poll() override { linePoll(console.runTime); }
    void plot(int16_t x, int16_t y, int16_t colour) override { plotPoint(console.screen, x, y, colour); }
};
