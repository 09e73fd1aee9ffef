#pragma once
// Threads that run one task at a time, as many of them as the task asks
// and the system grants. A process that may start no more threads (a limit
// on processes or on address space) still scans: the task runs on the
// threads there are, or on none.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kalmeron {

class WorkerPool {
public:
    // Starts a thread running `body`, or throws as std::thread does when the
    // system refuses one (std::system_error, std::bad_alloc).
    using StartThread = std::function<std::thread(std::function<void()> body)>;

    // Every thread is born with every signal held back: the process's
    // signals are for the threads that expect them, and a worker that took
    // SIGINT while the caller holds it back (a tool writing its file) would
    // end the process by its default action.
    static std::thread startQuietThread(std::function<void()> body);

    explicit WorkerPool(StartThread start = startQuietThread);
    ~WorkerPool();  // waits for the task under way, then ends the threads
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // The process's pool: its threads start when first needed and stay
    // until the process ends.
    static WorkerPool& shared();

    // Starts threads until there are `threads`, or until the system refuses
    // one; returns how many of them a task may have, at most `threads`. A
    // later call tries again.
    unsigned reserve(unsigned threads);

    // Runs `task` on `helpers` threads, no more than reserve() granted, and
    // returns at once; finish() waits for them. One task at a time: a
    // second start waits for the first to finish.
    void start(unsigned helpers, std::function<void()> task);
    void finish();
    // Waits for the task under way, then ends every thread; a later reserve
    // starts them again. For a process whose threads must all have returned
    // before it ends (the page's, whose threads are web workers).
    void endThreads();

private:
    void serve();

    StartThread start_;
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::vector<std::thread> threads_;
    std::function<void()> task_;
    unsigned pending_ = 0, running_ = 0;
    bool busy_ = false, ending_ = false;
};

}  // namespace kalmeron
