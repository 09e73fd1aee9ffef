#include "app/render/endingWatch.h"

#include <fcntl.h>
#include <unistd.h>

namespace kalmeron {

namespace {

constexpr size_t watchStack = 64 * 1024;

// Those whose default action ends the process, apart from the faults the
// process makes itself (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS,
// SIGABRT), which must not be held back; SIGPIPE and SIGXFSZ the tool
// ignores, to report them as errors.
constexpr int endingSignals[] = {SIGHUP,    SIGINT,  SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2,  SIGALRM,
                                 SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,   SIGPWR,  SIGSTKFLT};

bool ignored(int signal) {
    struct sigaction current {};
    return sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

// By the signal's default action, taken on this thread alone.
[[noreturn]] void endBy(int signal) {
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(signal, &byDefault, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    raise(signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    _exit(128 + signal);  // not reached: the default action ends the process
}

// The unfinished file first; the lock is held to the end, so that no new
// file can be started after this one is gone.
[[noreturn]] void endRun(UnfinishedFile& unfinished, int signal) {
    std::lock_guard hold(unfinished.lock);
    if (!unfinished.name.empty()) unlinkat(unfinished.directoryFd, unfinished.name.c_str(), 0);
    endBy(signal);
}

}  // namespace

EndingWatch::EndingWatch(UnfinishedFile& unfinished) : unfinished_(unfinished) {
    sigemptyset(&signals_);
    auto take = [&](int signal) {
        if (ignored(signal)) return;
        sigaddset(&signals_, signal);
        if (!firstSignal_) firstSignal_ = signal;
    };
    for (int signal : endingSignals) take(signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) take(signal);
    if (!firstSignal_) return;
    pthread_sigmask(SIG_BLOCK, &signals_, nullptr);
    // It needs little stack, and the default one may not fit under ulimit -v.
    pthread_attr_t small;
    pthread_attr_init(&small);
    pthread_attr_setstacksize(&small, watchStack);
    bool started = pthread_create(&thread_, &small, watch, this) == 0;
    pthread_attr_destroy(&small);
    if (started) return;
    pthread_sigmask(SIG_UNBLOCK, &signals_, nullptr);
    firstSignal_ = 0;
}

void EndingWatch::finish() {
    if (!firstSignal_ || stopping_.load()) return;
    // One that came before the end, but that the watch has not taken yet
    // (its thread not scheduled since), still ends the run.
    sigset_t pending;
    if (sigpending(&pending) == 0)
        for (int signal = 1; signal < NSIG; ++signal)
            if (sigismember(&signals_, signal) == 1 && sigismember(&pending, signal) == 1) endRun(unfinished_, signal);
    stopping_.store(true);
}

EndingWatch::~EndingWatch() {
    if (!firstSignal_) return;
    finish();
    pthread_kill(thread_, firstSignal_);
    pthread_join(thread_, nullptr);
}

void* EndingWatch::watch(void* self) {
    auto& watch = *static_cast<EndingWatch*>(self);
    int signal = 0;
    while (sigwait(&watch.signals_, &signal) != 0) {
    }
    if (watch.stopping_.load()) return nullptr;
    endRun(watch.unfinished_, signal);
}

}  // namespace kalmeron
