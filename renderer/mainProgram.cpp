#include "renderer/program.h"

#include "console/keyboard.h"

// Each `linePoll` begins a source line of the main sequence.
void mainProgram(RendererState& r, Console& console) {
    using X = Extended;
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

    linePoll(rt);
    r.xMin = storeSingle(-X(r.x1));
    r.xMax = r.x2;
    r.yMin = storeSingle(-X(r.y1));
    r.yMax = r.y2;

    linePoll(rt);
    r.screenWidth = 640;
    r.screenHeight = 480;
    r.stepLimit = 256;
    r.escapeLimit = storeSingle(1E16);

    linePoll(rt);
    r.orbitStart = 0.5f;

    linePoll(rt);
    r.xStep = storeSingle((X(r.xMax) - X(r.xMin)) / X(r.screenWidth));
    r.yStep = storeSingle((X(r.yMax) - X(r.yMin)) / X(r.screenHeight));

    linePoll(rt);
    r.rowBound = r.screenHeight;
    for (r.row = 0; r.row <= r.rowBound;) {
        linePoll(rt);
        r.rate.at(0) = storeSingle(X(r.row) * X(r.yStep) + X(r.yMin));

        linePoll(rt);
        r.columnBound = r.screenWidth;
        for (r.column = 0; r.column <= r.columnBound;) {
            linePoll(rt);
            r.rate.at(1) = storeSingle(X(r.column) * X(r.xStep) + X(r.xMin));
            iteratePoint(r, console, r.column, r.row);

            linePoll(rt);
            r.column = addInteger(r.column, 1);
        }

        linePoll(rt);
        r.row = addInteger(r.row, 1);
    }

    linePoll(rt);
    waitForKey(console);

    for (;;) {
        linePoll(rt);
        idle(console);
    }
}
