/*
 * Brackets a program body with a set-up and a termination and writes out how the body ended. The
 * set-up fills the run-time state before installing the key watcher that uses it. The body leaves
 * by throwing, the matching catch clause writes the report or the break text, and the termination
 * then waits for a key, puts the start-up screen back and removes the watcher.
 */
#include "console/runToEnding.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "console/floatingPoint.h"
#include "console/keyboard.h"

namespace kalmeron {

namespace {

constexpr char moduleName[8] = {'K', 'A', 'L', 'M', 'E', 'R', 'O', 'N'};

std::string hex4(uint16_t value) {
    char text[5];
    std::snprintf(text, sizeof text, "%04X", value);
    return text;
}

void startUp(Console& c) {
    setUpFloatingPoint();
    c.runTime.inputRedirected = !c.platform.inputIsConsole();
    c.runTime.outputRedirected = !c.platform.outputIsConsole();
    c.runTime.keys = &c.platform.keyQueue();
    c.runTime.platform = &c.platform;
    recordStartupScreen(c.screen, c.platform, !c.runTime.outputRedirected);
    // The watcher holds a reference to c.runTime, so the console must stay alive until terminate
    // replaces the watcher with an empty one.
    c.platform.setKeyWatcher([&rt = c.runTime](const KeyStroke& s) { return keyboardWatcher(rt, s); });
}

void terminate(Console& c) {
    KeyQueue& keys = c.platform.keyQueue();
    // With input or output redirected, the prompt and the wait are both skipped, so such a run
    // ends without a keystroke.
    if (!c.runTime.inputRedirected && !c.runTime.outputRedirected) {
        consoleWrite(c.screen, "\r\nHit any key to return to system");
        c.platform.noteReturnWait();
        // Lets the user see the report before a key already on its way ends
        // it; a run ended from outside (the close button, the next view) ends at once.
        if (!keys.suppliedForever()) std::this_thread::sleep_for(std::chrono::milliseconds(200));
        keys.discardAll();
        while (!keys.pop()) keys.waitForKeyOr([] { return false; });
        consoleWrite(c.screen, "\r\n");
    }
    if (c.screen.used) restoreStartupScreen(c.screen);
    c.platform.setKeyWatcher({});
}

}  // namespace

std::string errorReport(uint16_t code, CodeAddress address) {
    std::string report = "\r\n";
    report += errorMessage(code);
    report += " in ";
    report += "line ";
    report += "No line number in ";
    report += "module ";
    // The array has no terminating zero, so its length must be passed.
    report.append(moduleName, sizeof moduleName);
    report += " at address ";
    // Base 0x1A2 with offset 0x3F prints as 01A2:003F.
    report += hex4(address.base) + ":" + hex4(address.offset);
    report += "\r\n";
    return report;
}

void runToEnding(Console& c, const std::function<void()>& body, CodeAddressOf addressOf) {
    startUp(c);
    try {
        body();
    } catch (const RunTimeError& error) {
        std::string report = errorReport(error.code, addressOf(error.where));
        consoleWrite(c.screen, report);
        c.platform.noteReport(std::string_view(report).substr(2, report.size() - 4));  // without its CR LFs
    } catch (const BreakRequest&) {
        // Strokes queued before the break are dropped first.
        c.platform.keyQueue().discardAll();
        consoleWrite(c.screen, "*Break*");
        c.platform.noteReport("*Break*");
    }
    terminate(c);
}

}  // namespace kalmeron
