/*
 * Prompts for five numbers and keeps them in r, derives the plane, scans it into the console's
 * screen, then waits for a key before idling.
 */
#include "renderer/program.h"

#include "console/keyboard.h"
#include "renderer/consoleEnv.h"
#include "renderer/parallelScan.h"

// Each `linePoll` begins a source line of the main sequence.
void mainProgram(RendererState& r, Console& console, unsigned scanThreads) {
    ScreenState& screen = console.screen;
    RunTimeState& rt = console.runTime;

    linePoll(rt);
    clearScreen(screen);

    linePoll(rt);
    selectScreenMode(screen, 12);
    clearScreen(screen);
    r.firstStep = promptNumber(console, "? default=1");
    clearScreen(screen);
    r.x1 = promptNumber(console, "-x1 ? default=2");
    clearScreen(screen);
    r.x2 = promptNumber(console, "x2 ?-default=4");
    clearScreen(screen);

    linePoll(rt);
    r.y1 = promptNumber(console, "-y1 ?default=2");
    clearScreen(screen);
    r.y2 = promptNumber(console, "y2 ?default=4");
    clearScreen(screen);

    ConsoleEnv env{console};
    derivePlane(r, env);
    scanOnCores(r, env, scanThreads);
    notePictureDone(rt);

    linePoll(rt);
    waitForKey(console);

    // The loop has no exit of its own: only a call inside it can end the run, so code placed after
    // it would never be reached.
    for (;;) {
        linePoll(rt);
        idle(console);
    }
}
