#pragma once
// The window's title: the program's name and the run's state (" - paused",
// " - done"), or for a few seconds a notice instead ("saved
// kalmeron-0001.png"). Main thread only.
#include <chrono>
#include <string>

struct SDL_Window;

namespace kalmeron {

class WindowTitle {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr auto noticeTime = std::chrono::seconds(3);  // a saved screen's name in the title

    // The window it names from now on (none: the title is kept for the next).
    void attach(SDL_Window* window);
    void detach();  // the window goes, and a notice with it

    void setRunState(std::string state);  // shown after the name: "", " - paused", " - done"
    void setReadout(std::string readout);  // after the state: what is under the pointer; "" for nothing
    void showNotice(std::string notice);
    void endNoticeIfDue();
    int msUntilNoticeEnds() const;  // -1 when no notice shows

    std::string text() const;  // what the title says now

private:
    void show() const;

    SDL_Window* window_ = nullptr;
    std::string runState_;
    std::string readout_;
    std::string notice_;  // shown instead of the run state, for a while
    Clock::time_point noticeEnd_{};
};

}  // namespace kalmeron
