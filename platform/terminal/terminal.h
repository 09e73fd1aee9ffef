#pragma once
// The terminal the program was started from: its start-up text screen.
// While the run lasts, keys typed into it do not echo over it and its cursor
// is hidden; at the end it gets back exactly the settings it had.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <termios.h>
#include <unistd.h>

namespace kalmeron {

class Terminal {
public:
    Terminal();  // records whether standard input and output are terminals
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    bool inputIsTerminal() const { return inputIsTerminal_; }
    bool outputIsTerminal() const { return outputIsTerminal_; }

    // Echo and line editing off, cursor hidden, crash hand-back armed; only
    // for a job in the foreground: in the background nothing changes, and
    // resume takes it over once the job is in the foreground. On the main
    // thread at the start.
    void takeOver();
    // Settings as found, cursor shown, typed-ahead input dropped. Safe to
    // call more than once and from any thread that owns the terminal.
    void handBack();

    // Job control: handed back while the job is stopped (Ctrl+Z), taken over
    // again once it is in the foreground. resume returns whether the job is
    // still waiting for the foreground; call it again a little later then
    // (a shell's "fg" of a running job sends no signal). On the signal thread.
    void suspend();
    bool resume();

    // Standard input while it is a terminal taken over by takeOver (its keys
    // arrive one by one, unechoed); -1 otherwise. Any thread: the signal
    // thread may change it meanwhile.
    int keyboardFd() const { return inputIsTerminal_ && ttyFd_.load() == STDIN_FILENO ? STDIN_FILENO : -1; }

    // Blank screen, cursor home; only when standard output is a terminal
    // and the job holds it.
    void clear();
    // A note of the platform's own at the top of the blank screen, while the
    // terminal is taken over with both its ends, input and output: gone with
    // the next clear, and wiped by the hand-back (a crash's too) if still there.
    void showNote(std::string_view note);

    // Keys typed into the terminal while it is taken over: up to `size` of
    // the bytes already there, without waiting (0 when none are, or while
    // the terminal is the shell's); -1 once it has hung up. Any thread: a
    // hand-back never comes between the look and the read, so the shell's
    // keys are never taken.
    ssize_t takeTypedKeys(uint8_t* bytes, size_t size);

private:
    int controllingFd() const;  // the terminal whose settings are ours to change, or -1
    bool inForeground() const;
    void takeOverLocked();
    void handBackLocked();

    std::mutex mutex_;  // the signal thread may hand back while main does
    bool inputIsTerminal_;
    bool outputIsTerminal_;
    std::atomic<int> ttyFd_{-1};  // the terminal whose settings were changed, if any
    termios saved_{};
    bool cursorHidden_ = false;
    bool noteShown_ = false;
    bool awaitingForeground_ = false;  // stopped, or running in the background
};

// Every byte to standard output, however the writes get split up.
void writeAllToOutput(std::string_view bytes);

}  // namespace kalmeron
