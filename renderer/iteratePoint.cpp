/*
 * Runs iteratePointIn for one point against a console: its polls go to the console's run-time
 * state, its plots to the screen.
 */
#include "renderer/program.h"

#include "renderer/iteratePoint.h"

namespace {
struct ConsoleEnv {
    Console& console;
    void poll() { linePoll(console.runTime); }
    void plot(int16_t x, int16_t y, int16_t colour) { plotPoint(console.screen, x, y, colour); }
};
}  // namespace

void iteratePoint(RendererState& r, Console& console, int16_t column, int16_t row) {
    ConsoleEnv env{console};
    iteratePointIn(r, env, column, row);
}
