#pragma once
// The road from the other threads to the main thread: tasks it runs for
// them (SDL and the window are its alone), and the wake-ups that end its
// sleep, by an SDL event while SDL runs and by a byte in a pipe while no
// window is there to wait on. The program's end comes by the same road.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

namespace kalmeron {

class MainThreadTasks {
public:
    MainThreadTasks();  // problem() says what, when the pipe cannot be had
    ~MainThreadTasks();
    MainThreadTasks(const MainThreadTasks&) = delete;
    MainThreadTasks& operator=(const MainThreadTasks&) = delete;

    const std::string& problem() const { return problem_; }

    // Any thread.
    void wake();
    // Not on the main thread, holding no lock the main thread may want: runs
    // `task` there and waits until it has run.
    void runAndWait(std::function<void()> task);
    void post(std::function<void()> task);  // runs `task` there, without waiting
    // The program thread, last: its status, and the main thread may stop
    // serving once the tasks before this are done.
    void endProgram(int status);

    // Main thread only.
    // From SDL_Init to SDL_Quit, wake() pushes an event of `eventType` too.
    void wakeBySdlEvents(uint32_t eventType);
    void stopSdlEvents();
    bool runAll();  // runs every task there is; false once the program has ended
    void waitWithoutWindow();  // sleeps until the next wake()
    int status() const;  // the program's, once runAll returned false
    void startProgram();  // another program, once the last one's end is served

private:
    int wakeRead_ = -1, wakeWrite_ = -1;
    std::string problem_;
    std::atomic<bool> sdlEvents_{false};
    uint32_t wakeEventType_ = 0;

    mutable std::mutex mutex_;  // guards the three below; a leaf, and no task runs under it
    std::deque<std::function<void()>> tasks_;
    bool programEnded_ = false;
    int status_ = 0;
};

}  // namespace kalmeron
