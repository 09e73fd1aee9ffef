/*
 * Queues closures under a mutex for the main thread to drain. The other threads change the queue
 * or the end flag, unlock, and only then call wake. A wake-up carries no data and several may
 * merge into one, so the main thread must call runAll after each sleep.
 */
#include "platform/sdl/mainThreadTasks.h"

#include <SDL.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <poll.h>
#include <unistd.h>

namespace kalmeron {

MainThreadTasks::MainThreadTasks() {
    int ends[2];
    // Non-blocking at both ends: wake never stalls on a full pipe, and the draining read stops
    // once the pipe is empty.
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
        wakeRead_ = ends[0];
        wakeWrite_ = ends[1];
    } else {
        problem_ = std::string("cannot make a pipe: ") + std::strerror(errno);
    }
}

MainThreadTasks::~MainThreadTasks() {
    if (wakeRead_ >= 0) close(wakeRead_);
    if (wakeWrite_ >= 0) close(wakeWrite_);
}

void MainThreadTasks::wake() {
    // A full pipe already holds a wake-up.
    if (wakeWrite_ >= 0) [[maybe_unused]] ssize_t ignored = write(wakeWrite_, "", 1);
    if (sdlEvents_) {
        SDL_Event event{};
        event.type = wakeEventType_;
        SDL_PushEvent(&event);
    }
}

void MainThreadTasks::wakeBySdlEvents(uint32_t eventType) {
    // Stored before the flag, so a thread that sees the flag set also sees the type.
    wakeEventType_ = eventType;
    sdlEvents_.store(true);
}

void MainThreadTasks::stopSdlEvents() {
    sdlEvents_.store(false);
}

void MainThreadTasks::runAndWait(std::function<void()> task) {
    std::packaged_task<void()> packaged(std::move(task));
    std::future<void> done = packaged.get_future();
    {
        std::lock_guard lock(mutex_);
        // By reference, since std::function needs a copyable callable and a packaged_task only
        // moves.
        tasks_.emplace_back([&packaged] { packaged(); });
    }
    wake();
    // Rethrows here whatever the task threw on the main thread.
    done.get();
}

void MainThreadTasks::post(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    wake();
}

void MainThreadTasks::endProgram(int status) {
    {
        std::lock_guard lock(mutex_);
        status_ = status;
        programEnded_ = true;
    }
    wake();
}

bool MainThreadTasks::runAll() {
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard lock(mutex_);
            // The end counts only once the queue is empty, so tasks queued before endProgram still
            // run.
            if (tasks_.empty()) return !programEnded_;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        // Run unlocked, so a task may post another, which this loop then picks up.
        task();
    }
}

void MainThreadTasks::startProgram() {
    std::lock_guard lock(mutex_);
    programEnded_ = false;
    status_ = 0;
}

int MainThreadTasks::status() const {
    std::lock_guard lock(mutex_);
    return status_;
}

void MainThreadTasks::waitWithoutWindow() {
    // The terminal's keys come by a thread of their own, with or without a
    // window: only the wake-ups are waited for here.
    pollfd ready{wakeRead_, POLLIN, 0};
    if (poll(&ready, 1, -1) < 0) return;
    char drained[64];
    while (read(wakeRead_, drained, sizeof drained) > 0) {
    }
}

}  // namespace kalmeron
