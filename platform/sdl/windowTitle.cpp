// The title's part of SdlPlatform: the name, the run state, a notice for a while.
#include "platform/sdl/SdlPlatform.h"

#include <SDL.h>

#include <algorithm>

namespace kalmeron {

namespace {

constexpr auto noticeTime = std::chrono::seconds(3);  // a saved screen's name in the title

}  // namespace

void SdlPlatform::showTitle() {
    if (!window_) return;
    std::string title = notice_.empty() ? "KALMERON" + titleState_ : "KALMERON - " + notice_;
    SDL_SetWindowTitle(window_, title.c_str());
}

void SdlPlatform::showNotice(std::string notice) {
    notice_ = std::move(notice);
    noticeEnd_ = Clock::now() + noticeTime;
    showTitle();
}

void SdlPlatform::endNoticeIfDue() {
    if (notice_.empty() || Clock::now() < noticeEnd_) return;
    notice_.clear();
    showTitle();
}

int SdlPlatform::msUntilNoticeEnds() const {
    if (notice_.empty()) return -1;
    auto left = std::chrono::ceil<std::chrono::milliseconds>(noticeEnd_ - Clock::now()).count();
    return static_cast<int>(std::max<decltype(left)>(0, left));
}

}  // namespace kalmeron
