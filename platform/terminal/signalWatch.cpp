#include "platform/terminal/signalWatch.h"

#include <unistd.h>

namespace {

sigset_t terminalSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

}  // namespace

void blockTerminalSignals() {
    sigset_t set = terminalSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    signal(SIGPIPE, SIG_IGN);
}

SignalWatch::SignalWatch(std::function<void()> interrupt, std::function<void(int)> terminate)
    : interrupt_(std::move(interrupt)), terminate_(std::move(terminate)), thread_([this] { watch(); }) {}

SignalWatch::~SignalWatch() {
    stopping_.store(true);
    // A SIGINT aimed at the watching thread alone ends its sigwait.
    pthread_kill(thread_.native_handle(), SIGINT);
    thread_.join();
}

void SignalWatch::watch() {
    sigset_t set = terminalSignals();
    for (;;) {
        int signal = 0;
        if (sigwait(&set, &signal) != 0) continue;
        if (stopping_.load()) return;
        if (signal == SIGINT) {
            interrupt_();
        } else {
            terminate_(signal);
            _exit(128 + signal);
        }
    }
}
