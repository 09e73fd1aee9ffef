#pragma once
// The keyboard queue shared by the platform thread (which pushes) and the
// program thread (which reads, and blocks on it instead of spinning).
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

#include "platform/pcKey.h"

namespace kalmeron {

// Thrown to the program thread when it waits on a queue that will never be
// filled again (a finished test script). The real platform never closes.
struct KeyQueueClosed {};

class KeyQueue {
public:
    void push(PcKey key);  // any thread
    std::optional<PcKey> pop();  // never waits
    void discardAll();

    // Wakes every waiter so that it looks at its condition again; called by
    // whoever changes what a waiter waits for (the keyboard watcher), on
    // any thread.
    void wake();

    // On the program thread, the one waiter: blocks until a key is queued or
    // `ready()` holds; returns without removing anything. `ready` is read
    // under the queue's lock.
    void waitForKeyOr(const std::function<bool()>& ready);
    // Blocks until `ready()` holds (keys do not end the wait).
    void waitUntil(const std::function<bool()>& ready);

    void close();  // any thread

    // From now on the queue never runs dry: when nothing else is queued,
    // `key` is (discarding keeps it). Every wait for a key ends at once;
    // the run is being ended from outside. Any thread.
    void supplyForever(PcKey key);
    bool suppliedForever() const;  // the run is being ended from outside
    // For the next run in the same process: nothing queued, nothing supplied.
    // While nobody waits.
    void startAfresh();

    // Asked, on the waiting thread and without the lock, for more input
    // before each block; returns whether it supplied any. Lets a scripted
    // user type the next thing exactly when the program waits for it.
    void setFeeder(std::function<bool()> feeder);

    // Told when the program thread starts and stops blocking, so that a
    // presenter can stop ticking while nothing can change. Runs on the
    // waiting thread under the queue's lock; set it while nobody waits.
    void setWaitObserver(std::function<void(bool waiting)> observer);

private:
    void blockWhile(std::unique_lock<std::mutex>& lock, const std::function<bool()>& keepWaiting);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<PcKey> keys_;
    bool closed_ = false;
    std::optional<PcKey> endless_;  // what supplyForever gives
    std::function<void(bool)> observer_;
    std::function<bool()> feeder_;
};

}  // namespace kalmeron
