#include "renderer/fastScan/workerPool.h"

#include <algorithm>
#include <new>
#include <signal.h>
#include <system_error>

namespace kalmeron {

std::thread WorkerPool::startQuietThread(std::function<void()> body) {
    // The new thread takes the mask of its creator: hold every signal back
    // here for the moment of its birth, so that it never has a moment
    // without.
    sigset_t all, kept;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &kept);
    try {
        std::thread thread(std::move(body));
        pthread_sigmask(SIG_SETMASK, &kept, nullptr);
        return thread;
    } catch (...) {
        pthread_sigmask(SIG_SETMASK, &kept, nullptr);
        throw;
    }
}

WorkerPool::WorkerPool(StartThread start) : start_(std::move(start)) {}

WorkerPool::~WorkerPool() { endThreads(); }

void WorkerPool::endThreads() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return !busy_; });
    ending_ = true;
    std::vector<std::thread> ending = std::move(threads_);
    threads_.clear();
    lock.unlock();
    wake_.notify_all();
    for (std::thread& thread : ending) thread.join();
    lock.lock();
    ending_ = false;
}

WorkerPool& WorkerPool::shared() {
    // Never destroyed: a process may end while a scan is under way. In
    // static storage, so that even a process short of memory has it.
    alignas(WorkerPool) static unsigned char storage[sizeof(WorkerPool)];
    static WorkerPool* pool = new (storage) WorkerPool;
    return *pool;
}

unsigned WorkerPool::reserve(unsigned threads) {
    std::lock_guard lock(mutex_);
    try {
        // Room first: a started thread must never be dropped for want of it.
        threads_.reserve(threads);
        while (threads_.size() < threads) threads_.push_back(start_([this] { serve(); }));
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    return static_cast<unsigned>(std::min<size_t>(threads, threads_.size()));
}

void WorkerPool::start(unsigned helpers, std::function<void()> task) {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return !busy_; });
    busy_ = true;
    task_ = std::move(task);
    pending_ = static_cast<unsigned>(std::min<size_t>(helpers, threads_.size()));
    lock.unlock();
    wake_.notify_all();
}

void WorkerPool::finish() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return pending_ == 0 && running_ == 0; });
    task_ = nullptr;
    busy_ = false;
    lock.unlock();
    idle_.notify_all();
}

void WorkerPool::serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return pending_ > 0 || ending_; });
        if (pending_ == 0) return;
        --pending_;
        ++running_;
        lock.unlock();
        task_();
        lock.lock();
        if (--running_ == 0 && pending_ == 0) idle_.notify_all();
    }
}

}  // namespace kalmeron
