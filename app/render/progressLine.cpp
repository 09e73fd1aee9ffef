/*
 * Draws and wipes a progress line that stays on one terminal row. Each call to show() first passes
 * two time gates, then asks for the width, has progressText() choose the longest wording that
 * fits, and writes it between carriage returns. What was drawn, when and how long it was is kept
 * in the struct, so that show() can hold back redraws and erase() knows whether and how much to
 * wipe.
 */
#include "app/render/progressLine.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace kalmeron {

namespace {

constexpr auto quietTime = std::chrono::seconds(1);
constexpr auto redrawTime = std::chrono::milliseconds(250);
constexpr int unknownColumns = 80;
constexpr char eraseToScreenEnd[] = "\x1b[J";

std::string clockText(long seconds) {
    char text[32];
    if (seconds >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60, seconds % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", seconds / 60, seconds % 60);
    return text;
}

int terminalColumns(std::FILE* out) {
    winsize size{};
    if (ioctl(fileno(out), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return unknownColumns;
}

}  // namespace

std::string progressText(int rowsDone, int rows, double fraction, std::chrono::duration<double> elapsed,
                         size_t room) {
    fraction = std::clamp(fraction, 0.0, 1.0);
    char text[64];
    std::snprintf(text, sizeof text, "row %d of %d", rowsDone, rows);
    std::string rowsPart = text;
    std::string percent = std::to_string(static_cast<int>(fraction * 100)) + "%";
    std::string left;
    if (fraction > 0 && elapsed.count() > 0) {
        // Time left at the rate so far: 48 s for a fraction of 0.4 gives 48 * 0.6 / 0.4 = 72 s,
        // shown as "1:12".
        double seconds = elapsed.count() * (1 - fraction) / fraction;
        // The cap keeps a tiny fraction's huge estimate within what lround() and the text buffer
        // can hold.
        left = "  " + clockText(std::lround(std::min(seconds, 1e7))) + " left";
    }
    // Padded to four characters, "7%" to "  7%", so that the text after it does not shift as
    // digits are added.
    std::string padded = std::string(4 - std::min<size_t>(percent.size(), 4), ' ') + percent;
    for (const std::string& form : {rowsPart + " " + padded + left, percent + left, percent})
        if (form.size() <= room) return form;
    return "";
}

size_t ProgressLine::width() const {
    return size_t(std::max(columns ? columns() : terminalColumns(out), 0));
}

void ProgressLine::show(int rowsDone, int rows, double fraction, ProgressClock::time_point now) {
    if (now - start < quietTime) return;
    if (drawn && now - drawnAt < redrawTime) return;
    size_t across = width();
    // Short of the last column: a line that fills it wraps on some terminals.
    std::string text = progressText(rowsDone, rows, fraction, now - start, across > 0 ? across - 1 : 0);
    std::string drawing = "\r";
    if (plain) {
        // A shorter line than the last leaves none of the last behind it, up
        // to the last column, which a narrower terminal keeps of it. A blank
        // there does not wrap: the carriage return comes first.
        drawing += text + std::string(std::max(std::min(drawnLength, across), text.size()) - text.size(), ' ');
    } else {
        drawing += eraseToScreenEnd + text;
    }
    std::fputs((drawing + "\r").c_str(), out);
    std::fflush(out);
    drawnAt = now;
    drawn = true;
    // The longest drawing so far, not the last, so that the blanks in plain mode cover what any
    // earlier line left.
    drawnLength = std::max(text.size(), drawnLength);
}

void ProgressLine::erase() {
    if (!drawn) return;
    std::string wipe = plain ? std::string(std::min(drawnLength, width()), ' ') + "\r" : eraseToScreenEnd;
    std::fputs(("\r" + wipe).c_str(), out);
    std::fflush(out);
    drawn = false;
    drawnLength = 0;
}

}  // namespace kalmeron
