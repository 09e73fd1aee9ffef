/*
 * One mutex guards the keys, the flags and the callbacks, and one condition variable announces
 * changes. A call that can end a wait changes the state under the lock and notifies after it. Both
 * waits run through blockWhile, which lets the feeder supply input first and sleeps only when that
 * was not enough.
 */
#include "platform/keyQueue.h"

namespace kalmeron {

void KeyQueue::push(PcKey key) {
    {
        std::lock_guard lock(mutex_);
        keys_.push_back(key);
    }
    changed_.notify_all();
}

std::optional<PcKey> KeyQueue::pop() {
    std::lock_guard lock(mutex_);
    // Queued keys go first; the endless key is given only when they run out, and is never used up.
    if (keys_.empty()) return endless_;
    PcKey key = keys_.front();
    keys_.pop_front();
    return key;
}

void KeyQueue::discardAll() {
    std::lock_guard lock(mutex_);
    keys_.clear();
}

void KeyQueue::wake() {
    // Taking the lock orders the caller's flag store before a waiter's
    // re-check, so no wake-up falls between its check and its sleep.
    { std::lock_guard lock(mutex_); }
    changed_.notify_all();
}

void KeyQueue::close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    changed_.notify_all();
}

void KeyQueue::supplyForever(PcKey key) {
    {
        std::lock_guard lock(mutex_);
        endless_ = key;
    }
    changed_.notify_all();
}

bool KeyQueue::suppliedForever() const {
    std::lock_guard lock(mutex_);
    return endless_.has_value();
}

// Leaves closed_ and both callbacks as they are.
void KeyQueue::startAfresh() {
    std::lock_guard lock(mutex_);
    keys_.clear();
    endless_.reset();
}

void KeyQueue::setWaitObserver(std::function<void(bool)> observer) {
    std::lock_guard lock(mutex_);
    observer_ = std::move(observer);
}

void KeyQueue::setFeeder(std::function<bool()> feeder) {
    std::lock_guard lock(mutex_);
    feeder_ = std::move(feeder);
}

void KeyQueue::blockWhile(std::unique_lock<std::mutex>& lock, const std::function<bool()>& keepWaiting) {
    while (keepWaiting() && feeder_ && !closed_) {
        // A copy, since setFeeder may replace the member while the lock is open. The feeder has to
        // run unlocked: a push from it takes this same mutex.
        auto feeder = feeder_;
        lock.unlock();
        bool fed = feeder();
        lock.lock();
        if (!fed) break;
    }
    if (!keepWaiting()) return;
    // Comes after the condition check, so a closed queue still serves a wait that is already
    // satisfied.
    if (closed_) throw KeyQueueClosed{};
    auto observer = observer_;
    if (observer) observer(true);
    while (keepWaiting() && !closed_) changed_.wait(lock);
    bool closedEmpty = closed_ && keepWaiting();
    // Told before the throw, so that each true is followed by a false even when the queue closes.
    if (observer) observer(false);
    if (closedEmpty) throw KeyQueueClosed{};
}

void KeyQueue::waitForKeyOr(const std::function<bool()>& ready) {
    std::unique_lock lock(mutex_);
    blockWhile(lock, [&] { return keys_.empty() && !endless_ && !ready(); });
}

void KeyQueue::waitUntil(const std::function<bool()>& ready) {
    std::unique_lock lock(mutex_);
    blockWhile(lock, [&] { return !ready(); });
}

}  // namespace kalmeron
