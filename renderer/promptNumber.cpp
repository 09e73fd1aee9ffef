#include "console/runTimeError.h"
#include "renderer/editLine.h"
#include "renderer/program.h"
#include "renderer/checkEntry.h"

namespace kalmeron {

namespace {

// The line of one entry: edited in the window, or read from standard input
// when that is not the console (then nothing is echoed).
std::string readEntryLine(Console& console) {
    if (!console.runTime.inputRedirected) return editLine(console);
    linePoll(console.runTime);
    std::optional<std::string> line = console.platform.readInputLine([&] { linePoll(console.runTime); });
    if (!line) reportBreak();  // end of input: no line will ever come
    return *line;
}

}  // namespace

float promptNumber(Console& console, std::string_view prompt) {
    ScreenState& screen = console.screen;
    for (;;) {
        writeText(screen, prompt);
        writeText(screen, "? ");
        CheckedEntry entry = checkEntry(readEntryLine(console));
        if (entry.verdict == CheckedEntry::accepted) {
            console.platform.noteEntry(entry.value);
            return entry.value;
        }
        if (entry.verdict != CheckedEntry::redo) {
            newLine(screen);
            writeText(screen, entry.verdict == CheckedEntry::overflow ? "Overflow" : "Type mismatch");
        }
        newLine(screen);
        writeText(screen, "Redo from start");
        newLine(screen);
    }
}

}  // namespace kalmeron
