#pragma once
// The terminal the program was started from as a second keyboard, whether
// a window is open or not: what is typed there reaches the program by the
// road the window's keys take. It reads on a thread of its own, so that
// neither the window's event wait nor the program has to look.
#include <atomic>
#include <string>
#include <thread>

#include "platform/keyRouter.h"
#include "platform/terminal/terminal.h"

namespace kalmeron {

class TerminalKeyboard {
public:
    // Starts reading when standard input is a terminal; `problem` says why
    // it could not, if it could not (no pipe, no thread).
    TerminalKeyboard(Terminal& terminal, KeyRouter& router);
    ~TerminalKeyboard();  // stops reading
    TerminalKeyboard(const TerminalKeyboard&) = delete;
    TerminalKeyboard& operator=(const TerminalKeyboard&) = delete;

    // The terminal was handed back or taken over again (job control): look
    // at it afresh. Any thread.
    void lookAgain();

    std::string problem;

private:
    void read();

    Terminal& terminal_;
    KeyRouter& router_;
    int wakeRead_ = -1, wakeWrite_ = -1;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace kalmeron
