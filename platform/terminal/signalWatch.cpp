#include "platform/terminal/signalWatch.h"

#include <cerrno>
#include <unistd.h>

namespace kalmeron {

namespace {

sigset_t terminalSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    sigaddset(&set, SIGTSTP);
    sigaddset(&set, SIGCONT);
    return set;
}

// Stops the process as SIGTSTP itself would have: by its default action, taken
// on this thread alone. (A job whose process group is orphaned is not stopped
// by it; this returns at once then.)
void stopProcess() {
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    struct sigaction byDefault {}, previous{};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(SIGTSTP, &byDefault, &previous);
    raise(SIGTSTP);
    // Taken when unblocked; the process stops there until SIGCONT.
    pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    sigaction(SIGTSTP, &previous, nullptr);
}

}  // namespace

void blockTerminalSignals() {
    sigset_t set = terminalSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    signal(SIGPIPE, SIG_IGN);
}

SignalWatch::SignalWatch(std::function<void()> interrupt, std::function<void(int)> terminate,
                         std::function<void()> stop, std::function<bool()> resume)
    : interrupt_(std::move(interrupt)),
      terminate_(std::move(terminate)),
      stop_(std::move(stop)),
      resume_(std::move(resume)),
      thread_([this] { watch(); }) {}

SignalWatch::~SignalWatch() {
    stopping_.store(true);
    // A SIGINT aimed at the watching thread alone ends its sigwait.
    pthread_kill(thread_.native_handle(), SIGINT);
    thread_.join();
}

void SignalWatch::watch() {
    sigset_t set = terminalSignals();
    constexpr timespec retryAfter{0, 200'000'000};
    bool retrying = resume_();
    for (;;) {
        int signal = 0;
        if (retrying) {
            signal = sigtimedwait(&set, nullptr, &retryAfter);
            if (signal < 0) {
                if (errno == EAGAIN && !stopping_.load()) retrying = resume_();
                continue;
            }
        } else if (sigwait(&set, &signal) != 0) {
            continue;
        }
        if (stopping_.load()) return;
        if (signal == SIGINT) {
            interrupt_();
        } else if (signal == SIGTSTP) {
            stop_();
            stopProcess();
        } else if (signal == SIGCONT) {
            retrying = resume_();
        } else {
            terminate_(signal);
            _exit(128 + signal);
        }
    }
}

}  // namespace kalmeron
