#include "platform/terminal/lineReader.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

bool LineReader::readByte(char& byte) {
    while (!ended_) {
        ssize_t got = read(fd_, &byte, 1);
        if (got == 1) return true;
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && errno == EAGAIN) {
            // An inherited non-blocking descriptor: sleep until data comes.
            pollfd ready{fd_, POLLIN, 0};
            poll(&ready, 1, -1);
            continue;
        }
        ended_ = true;  // end of input, or an input that cannot be read
    }
    return false;
}

std::optional<std::string> LineReader::next() {
    std::string line;
    size_t length = 0;  // bytes of the line, kept or not
    bool lastWasCr = false;
    char byte;
    for (;;) {
        if (!readByte(byte)) {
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
