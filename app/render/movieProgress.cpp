/*
 * Builds a one-line progress text with an estimate of the time left and redraws it in place on a
 * terminal. show() paces itself by the times passed to it and remembers the widest text drawn;
 * erase() uses that width to blank the line.
 */
#include "app/render/movieProgress.h"

#include <algorithm>
#include <cmath>

namespace kalmeron {

std::string movieProgressText(int framesDone, int frames, std::chrono::duration<double> elapsed) {
    double fraction = frames > 0 ? std::clamp(double(framesDone) / frames, 0.0, 1.0) : 0;
    char text[96];
    std::snprintf(text, sizeof text, "frame %d of %d %3d%%", framesDone, frames, static_cast<int>(fraction * 100));
    std::string line = text;
    if (fraction > 0 && elapsed.count() > 0) {
        // With 12 of 240 frames done after 2.2 s, 2.2 * 0.95 / 0.05 rounds to 42, shown as 0:42.
        // The cap keeps lround in range when the fraction is tiny.
        long left = std::lround(std::min(elapsed.count() * (1 - fraction) / fraction, 1e7));
        if (left >= 3600)
            std::snprintf(text, sizeof text, "  %ld:%02ld:%02ld left", left / 3600, left / 60 % 60, left % 60);
        else
            std::snprintf(text, sizeof text, "  %ld:%02ld left", left / 60, left % 60);
        line += text;
    }
    return line;
}

void MovieProgress::show(int framesDone, int frames, ProgressClock::time_point now) {
    if (now - start < std::chrono::seconds(1)) return;
    if (drawnLength > 0 && now - drawnAt < std::chrono::milliseconds(250)) return;
    std::string text = movieProgressText(framesDone, frames, now - start);
    size_t length = text.size();
    if (length < drawnLength) text.append(drawnLength - length, ' ');
    std::fputs(("\r" + text).c_str(), out);
    std::fflush(out);
    drawnAt = now;
    // The widest length is kept, since a shorter text was padded to it.
    drawnLength = std::max(length, drawnLength);
}

void MovieProgress::erase() {
    if (drawnLength == 0) return;
    std::fprintf(out, "\r%*s\r", static_cast<int>(drawnLength), "");
    std::fflush(out);
    drawnLength = 0;
}

}  // namespace kalmeron
