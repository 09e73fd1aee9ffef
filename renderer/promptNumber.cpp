#include "renderer/editLine.h"
#include "renderer/program.h"
#include "renderer/scanNumber.h"

namespace {

// The line of one entry: edited in the window, or read from standard input
// when that is not the console (then nothing is echoed).
std::string readEntryLine(Console& console) {
    if (!console.runTime.inputRedirected) return editLine(console).text;
    linePoll(console.runTime);
    std::optional<std::string> line = console.platform.readInputLine();
    if (!line) reportBreak();  // end of input: no line will ever come
    return *line;
}

}  // namespace

float promptNumber(Console& console, std::string_view prompt) {
    ScreenState& screen = console.screen;
    for (;;) {
        writeText(screen, prompt);
        writeText(screen, "? ");
        std::string line = readEntryLine(console);
        ScanResult number = scanNumber(line, 0);
        if (number.failure == ScanFailure::none) {
            size_t next = number.next;
            while (next < line.size() && line[next] == ' ') ++next;
            if (next == line.size()) return number.value;
        } else {
            newLine(screen);
            writeText(screen, number.failure == ScanFailure::overflow ? "Overflow" : "Type mismatch");
        }
        newLine(screen);
        writeText(screen, "Redo from start");
        newLine(screen);
    }
}
