#include "app/render/endingWatch.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace kalmeron {

namespace {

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
    thread_ = std::thread([this] { watch(); });
}

EndingWatch::~EndingWatch() {
    if (!thread_.joinable()) return;
    stopping_.store(true);
    pthread_kill(thread_.native_handle(), firstSignal_);
    thread_.join();
}

void EndingWatch::watch() {
    int signal = 0;
    while (sigwait(&signals_, &signal) != 0) {
    }
    if (stopping_.load()) return;
    // Held to the end: no new file can be started after this one is gone.
    std::lock_guard hold(unfinished_.lock);
    if (!unfinished_.name.empty()) unlinkat(unfinished_.directoryFd, unfinished_.name.c_str(), 0);
    endBy(signal);
}

}  // namespace kalmeron
