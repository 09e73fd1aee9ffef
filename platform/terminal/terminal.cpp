#include "platform/terminal/terminal.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/terminal/crashRestore.h"
#include "platform/terminal/terminalCodes.h"

namespace kalmeron {

Terminal::Terminal() : inputIsTerminal_(isatty(STDIN_FILENO) == 1), outputIsTerminal_(isatty(STDOUT_FILENO) == 1) {}

Terminal::~Terminal() {
    handBack();
}

int Terminal::controllingFd() const {
    return inputIsTerminal_ ? STDIN_FILENO : outputIsTerminal_ ? STDOUT_FILENO : -1;
}

bool Terminal::inForeground() const {
    int fd = controllingFd();
    return fd < 0 || tcgetpgrp(fd) == getpgrp();
}

void Terminal::takeOver() {
    std::lock_guard lock(mutex_);
    takeOverLocked();
}

void Terminal::takeOverLocked() {
    // A job in the background may not change the terminal (it would be
    // stopped for trying), nor draw on it: until the job is in the
    // foreground the terminal, its settings and its screen are the shell's.
    if (!inForeground()) {
        awaitingForeground_ = true;
        return;
    }
    awaitingForeground_ = false;
    int fd = controllingFd();
    if (fd >= 0 && tcgetattr(fd, &saved_) == 0) {
        termios quiet = saved_;
        quiet.c_lflag &= ~(ECHO | ICANON);
        quiet.c_cc[VMIN] = 1;
        quiet.c_cc[VTIME] = 0;
        // Armed first: a crash between the two calls still gives it back.
        armCrashRestore(fd, saved_, outputIsTerminal_);
        if (tcsetattr(fd, TCSANOW, &quiet) == 0) ttyFd_ = fd;
    } else {
        armCrashRestore(-1, saved_, outputIsTerminal_);
    }
    if (outputIsTerminal_) {
        writeAllToOutput(terminalCode::hideCursor);
        cursorHidden_ = true;
    }
}

void Terminal::handBack() {
    std::lock_guard lock(mutex_);
    handBackLocked();
}

void Terminal::handBackLocked() {
    disarmCrashRestore();
    if (noteShown_) {
        writeAllToOutput(terminalCode::eraseFromHome);
        noteShown_ = false;
    }
    eraseNoteAfterCrash(false);
    if (cursorHidden_) {
        writeAllToOutput(terminalCode::showCursor);
        cursorHidden_ = false;
    }
    if (ttyFd_ >= 0) {
        // Keys typed into the terminal during the run are not the shell's.
        tcflush(ttyFd_, TCIFLUSH);
        tcsetattr(ttyFd_, TCSANOW, &saved_);
        ttyFd_ = -1;
    }
}

void Terminal::suspend() {
    std::lock_guard lock(mutex_);
    handBackLocked();
    awaitingForeground_ = true;
}

bool Terminal::resume() {
    std::lock_guard lock(mutex_);
    // Continued in the background ("bg"), or started there: the terminal is
    // the shell's until the job comes to the foreground. The shell's "fg" of
    // a job already running sends no SIGCONT, so the caller asks again.
    if (awaitingForeground_) takeOverLocked();
    return awaitingForeground_;
}

void Terminal::clear() {
    std::lock_guard lock(mutex_);
    if (outputIsTerminal_ && !awaitingForeground_) writeAllToOutput(terminalCode::clear);
    noteShown_ = false;
    eraseNoteAfterCrash(false);
}

void Terminal::showNote(std::string_view note) {
    std::lock_guard lock(mutex_);
    if (!outputIsTerminal_ || awaitingForeground_ || ttyFd_.load() != STDIN_FILENO) return;
    writeAllToOutput(std::string(terminalCode::home) + std::string(note));
    noteShown_ = true;
    eraseNoteAfterCrash(true);
}

ssize_t Terminal::takeTypedKeys(uint8_t* bytes, size_t size) {
    std::lock_guard lock(mutex_);
    if (!inputIsTerminal_ || ttyFd_.load() != STDIN_FILENO) return 0;
    int waiting = 0;
    if (ioctl(STDIN_FILENO, FIONREAD, &waiting) != 0) return errno == EIO ? -1 : 0;
    if (waiting <= 0) {
        // Nothing to read: either nothing came, or the line is gone.
        pollfd ready{STDIN_FILENO, POLLIN, 0};
        return poll(&ready, 1, 0) > 0 && (ready.revents & (POLLHUP | POLLERR)) ? -1 : 0;
    }
    // No more than is there: the read never blocks.
    ssize_t got = read(STDIN_FILENO, bytes, std::min(size, static_cast<size_t>(waiting)));
    if (got > 0) return got;
    return got == 0 || errno == EIO ? -1 : 0;
}

void writeAllToOutput(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<size_t>(written));
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else if (written < 0 && errno == EAGAIN) {
            // Output inherited in non-blocking mode: wait instead of spinning.
            pollfd ready{STDOUT_FILENO, POLLOUT, 0};
            poll(&ready, 1, -1);
        } else {
            return;  // closed or broken: nobody is reading any more
        }
    }
}

}  // namespace kalmeron
