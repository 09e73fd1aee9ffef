#include "platform/terminal/lineReader.h"

#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

bool LineReader::readByte(char& byte, int interrupt, const std::function<void()>& onEvent) {
    while (!ended_) {
        // Sleep until a byte (or its end) comes, or until the interrupt.
        pollfd ready[2] = {{fd_, POLLIN, 0}, {interrupt, POLLIN, 0}};
        if (poll(ready, interrupt >= 0 ? 2 : 1, -1) < 0) continue;
        if (interrupt >= 0 && (ready[1].revents & POLLIN)) {
            eventfd_t count;
            eventfd_read(interrupt, &count);
            if (onEvent) onEvent();
            continue;
        }
        if (!ready[0].revents) continue;
        ssize_t got = read(fd_, &byte, 1);
        if (got == 1) return true;
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        ended_ = true;  // end of input, or an input that cannot be read
    }
    return false;
}

std::optional<std::string> LineReader::next(int interrupt, const std::function<void()>& onEvent) {
    std::string line;
    size_t length = 0;  // bytes of the line, kept or not
    bool lastWasCr = false;
    char byte;
    for (;;) {
        if (!readByte(byte, interrupt, onEvent)) {
            if (length == 0) return std::nullopt;
            break;
        }
        if (byte == '\n') {
            if (lastWasCr && length <= maxInputLine + 1) line.pop_back();
            break;
        }
        // One byte beyond the cut is kept, in case it is the CR of a CR LF.
        if (line.size() <= maxInputLine) line.push_back(byte);
        ++length;
        lastWasCr = byte == '\r';
    }
    if (line.size() > maxInputLine) line.resize(maxInputLine);
    return line;
}
