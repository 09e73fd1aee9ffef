#include "platform/terminal/crashRestore.h"

#include <csignal>
#include <cstdlib>
#include <exception>
#include <unistd.h>

#include "platform/terminal/terminalCodes.h"

namespace kalmeron {

namespace {

// The one piece of process-wide state: signal handlers take no context.
struct CrashState {
    volatile sig_atomic_t armed = 0;
    int ttyFd = -1;
    bool showCursor = false;
    volatile sig_atomic_t eraseNote = 0;
    termios saved{};
    std::terminate_handler previousTerminate = nullptr;
    bool exitHookInstalled = false;
};
CrashState crashState;

// Ctrl+\ dumps core by default, as the crashes do, so it is handled the same.
constexpr int crashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};
// The other signals whose default ends the process (SIGINT, SIGTERM and
// SIGHUP have a thread of their own). Left alone when the process was
// started with one ignored or a library already handles it.
constexpr int fatalSignals[] = {SIGTRAP, SIGSYS,    SIGXCPU, SIGXFSZ,   SIGUSR1, SIGUSR2,
                                SIGALRM, SIGVTALRM, SIGPROF, SIGSTKFLT, SIGPWR,  SIGIO};

void onCrashSignal(int signal) {
    restoreTerminalAfterCrash();
    // SA_RESETHAND has put the default action back; the raised signal stays
    // blocked until this handler returns, then kills the process as it would
    // have without us (a core dump included).
    raise(signal);
}

// Libraries end the process with exit() on their own (Xlib does when the
// display goes away); the terminal must not stay changed then either.
void onExit() {
    restoreTerminalAfterCrash();
}

void onTerminate() {
    restoreTerminalAfterCrash();
    if (crashState.previousTerminate) crashState.previousTerminate();
    std::abort();
}

}  // namespace

void restoreTerminalAfterCrash() {
    if (!crashState.armed) return;
    crashState.armed = 0;
    if (crashState.ttyFd >= 0) {
        tcflush(crashState.ttyFd, TCIFLUSH);
        tcsetattr(crashState.ttyFd, TCSANOW, &crashState.saved);
    }
    if (crashState.eraseNote) {
        crashState.eraseNote = 0;
        [[maybe_unused]] ssize_t ignored = write(STDOUT_FILENO, terminalCode::eraseFromHome.data(), terminalCode::eraseFromHome.size());
    }
    if (crashState.showCursor) {
        [[maybe_unused]] ssize_t ignored = write(STDOUT_FILENO, terminalCode::showCursor.data(), terminalCode::showCursor.size());
    }
}

void armCrashRestore(int ttyFd, const termios& saved, bool showCursor) {
    crashState.ttyFd = ttyFd;
    crashState.saved = saved;
    crashState.showCursor = showCursor;
    crashState.armed = 1;

    struct sigaction action {};
    action.sa_handler = onCrashSignal;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signal : crashSignals) sigaction(signal, &action, nullptr);
    auto takeIfDefault = [&](int signal) {
        struct sigaction old {};
        if (sigaction(signal, nullptr, &old) == 0 && (old.sa_handler == SIG_DFL || old.sa_handler == onCrashSignal))
            sigaction(signal, &action, nullptr);
    };
    for (int signal : fatalSignals) takeIfDefault(signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) takeIfDefault(signal);
    if (!crashState.previousTerminate) crashState.previousTerminate = std::set_terminate(onTerminate);
    if (!crashState.exitHookInstalled) crashState.exitHookInstalled = std::atexit(onExit) == 0;
}

void eraseNoteAfterCrash(bool erase) {
    crashState.eraseNote = erase ? 1 : 0;
}

void disarmCrashRestore() {
    crashState.armed = 0;
}

}  // namespace kalmeron
