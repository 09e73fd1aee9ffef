/*
 * Builds the window's title from a run state, a readout and a passing notice, handing it to SDL
 * while a window is attached; without one, the state and readout are kept for the next attach.
 */
#include "platform/sdl/windowTitle.h"

#include <SDL.h>

#include <algorithm>

namespace kalmeron {

void WindowTitle::attach(SDL_Window* window) {
    window_ = window;
    show();
}

void WindowTitle::detach() {
    window_ = nullptr;
    notice_.clear();
}

void WindowTitle::setRunState(std::string state) {
    runState_ = std::move(state);
    show();
}

void WindowTitle::setReadout(std::string readout) {
    // Mouse motion often brings the same text again, which need not reach SDL.
    if (readout == readout_) return;
    readout_ = std::move(readout);
    show();
}

std::string WindowTitle::text() const {
    if (!notice_.empty()) return "KALMERON - " + notice_;
    // The run state is joined without a separator, so it must bring its own.
    return "KALMERON" + runState_ + (readout_.empty() ? "" : " - " + readout_);
}

void WindowTitle::show() const {
    if (!window_) return;
    SDL_SetWindowTitle(window_, text().c_str());
}

void WindowTitle::showNotice(std::string notice) {
    notice_ = std::move(notice);
    noticeEnd_ = Clock::now() + noticeTime;
    show();
}

void WindowTitle::endNoticeIfDue() {
    if (notice_.empty() || Clock::now() < noticeEnd_) return;
    notice_.clear();
    show();
}

int WindowTitle::msUntilNoticeEnds() const {
    if (notice_.empty()) return -1;
    // Rounded up: 0.4 ms left gives 1, not a 0 that comes before the notice is due.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(noticeEnd_ - Clock::now()).count();
    // An overdue notice gives 0, since -1 means there is none.
    return static_cast<int>(std::max<decltype(left)>(0, left));
}

}  // namespace kalmeron
