#include "platform/sdl/terminalKeyboard.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "platform/keyboard/terminalKeys.h"

namespace kalmeron {

TerminalKeyboard::TerminalKeyboard(Terminal& terminal, KeyRouter& router) : terminal_(terminal), router_(router) {
    if (!terminal.inputIsTerminal()) return;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        problem = std::string("cannot make a pipe: ") + std::strerror(errno);
        return;
    }
    wakeRead_ = ends[0];
    wakeWrite_ = ends[1];
    try {
        thread_ = std::thread([this] { read(); });
    } catch (const std::system_error& error) {
        problem = "cannot start a thread: " + error.code().message();
    }
}

TerminalKeyboard::~TerminalKeyboard() {
    stopping_.store(true);
    lookAgain();
    if (thread_.joinable()) thread_.join();
    if (wakeRead_ >= 0) close(wakeRead_);
    if (wakeWrite_ >= 0) close(wakeWrite_);
}

void TerminalKeyboard::lookAgain() {
    // A full pipe already holds a wake-up.
    if (wakeWrite_ >= 0) [[maybe_unused]] ssize_t ignored = write(wakeWrite_, "", 1);
}

void TerminalKeyboard::read() {
    TerminalKeys keys;
    bool hungUp = false;
    while (!stopping_.load()) {
        // Polled only while it is ours: the terminal handed back to the
        // shell (Ctrl+Z, a job in the background) is left alone until the
        // next look.
        int keyboard = hungUp ? -1 : terminal_.keyboardFd();
        pollfd ready[2] = {{wakeRead_, POLLIN, 0}, {keyboard, POLLIN, 0}};
        if (poll(ready, keyboard >= 0 ? 2 : 1, -1) < 0) continue;
        char drained[64];
        while (::read(wakeRead_, drained, sizeof drained) > 0) {
        }
        if (keyboard < 0 || !ready[1].revents) continue;
        uint8_t bytes[256];
        ssize_t got = terminal_.takeTypedKeys(bytes, sizeof bytes);
        if (got < 0) {
            hungUp = true;  // nothing more will come
            continue;
        }
        if (got == 0) {
            // Ready yet empty: the terminal changed hands in between. Not
            // again at once, should it keep saying so.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        std::vector<KeyboardInput> presses;
        for (PcKey key : keys.take({bytes, static_cast<size_t>(got)})) {
            KeyStroke press;
            press.pcKey = key;
            presses.emplace_back(press);
        }
        router_.route(presses);
    }
}

}  // namespace kalmeron
