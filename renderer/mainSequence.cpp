/*
 * Prompts for five numbers, derives the plane from them, scans it, waits for a key and then idles.
 * Entries and plane are stored in the caller's variables as they are produced, so they outlast
 * this call.
 */
#include "renderer/program.h"

#include "console/keyboard.h"
#include "renderer/scan/codePlaces.h"
#include "renderer/consoleEnv.h"
#include "renderer/entry/promptNumber.h"
#include "renderer/fastScan/parallelScan.h"

namespace kalmeron {

// Each `linePoll` begins a source line of the main sequence.
void mainSequence(RendererVariables& v, Console& console, unsigned scanThreads) {
    ScreenState& screen = console.screen;
    RunTimeState& rt = console.runTime;

    linePoll(rt);
    clearScreen(screen);

    linePoll(rt);
    selectScreenMode(screen, 12, CodePlace::graphicsMode);
    clearScreen(screen);
    v.entries.firstStep = promptNumber(console, parameterEntry::firstStep.prompt);
    clearScreen(screen);
    v.entries.x1 = promptNumber(console, parameterEntry::x1.prompt);
    clearScreen(screen);
    v.entries.x2 = promptNumber(console, parameterEntry::x2.prompt);
    clearScreen(screen);

    linePoll(rt);
    v.entries.y1 = promptNumber(console, parameterEntry::y1.prompt);
    clearScreen(screen);
    v.entries.y2 = promptNumber(console, parameterEntry::y2.prompt);
    clearScreen(screen);

    // One environment serves both the derivation and the scan.
    ConsoleEnv env{console};
    v.plane = derivePlane(v.entries, env);
    const DerivedPlane& plane = v.plane;
    // The route depends on the derived plane as well as the thread count, so it cannot be chosen
    // earlier.
    scan(plane, v.carried, env, chooseRoute(plane, scanThreads));
    notePictureDone(rt);

    linePoll(rt);
    waitForKey(console);
    noteIdle(rt);

    // No exit condition: control leaves only from inside a call.
    for (;;) {
        linePoll(rt);
        idle(console);
    }
}

}  // namespace kalmeron
