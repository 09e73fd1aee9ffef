// The main thread's tasks and wake-ups, SdlPlatform's part.
#include "platform/sdl/SdlPlatform.h"

#include <SDL.h>

#include <future>
#include <poll.h>
#include <unistd.h>

namespace kalmeron {

void SdlPlatform::wake() {
    // A full pipe already holds a wake-up.
    if (wakeWrite_ >= 0) [[maybe_unused]] ssize_t ignored = write(wakeWrite_, "", 1);
    if (sdlStarted_) {
        SDL_Event event{};
        event.type = wakeEventType_;
        SDL_PushEvent(&event);
    }
}

void SdlPlatform::onMainThread(std::function<void()> task) {
    std::packaged_task<void()> packaged(std::move(task));
    std::future<void> done = packaged.get_future();
    {
        std::lock_guard lock(mutex_);
        tasks_.emplace_back([&packaged] { packaged(); });
    }
    wake();
    done.get();
}

void SdlPlatform::postToMainThread(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    wake();
}

bool SdlPlatform::runTasks() {
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard lock(mutex_);
            if (tasks_.empty()) return !programEnded_;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
    }
}

void SdlPlatform::waitWithoutWindow() {
    // The terminal's keys come by a thread of their own (terminalKeyboard_),
    // with or without a window.
    pollfd ready{wakeRead_, POLLIN, 0};
    if (poll(&ready, 1, -1) < 0) return;
    char drained[64];
    while (read(wakeRead_, drained, sizeof drained) > 0) {
    }
}

}  // namespace kalmeron
