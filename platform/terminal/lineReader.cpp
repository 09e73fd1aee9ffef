#include "platform/terminal/lineReader.h"

#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace kalmeron {

LineReader::~LineReader() {
    // Fails on a pipe or a terminal, where nothing can be given back.
    if (start_ < end_) lseek(fd_, -static_cast<off_t>(end_ - start_), SEEK_CUR);
}

bool LineReader::readByte(char& byte, int interrupt, const std::function<void()>& onEvent) {
    while (start_ == end_ && !ended_) {
        // Sleep until bytes (or their end) come, or until the interrupt.
        pollfd ready[2] = {{fd_, POLLIN, 0}, {interrupt, POLLIN, 0}};
        if (poll(ready, interrupt >= 0 ? 2 : 1, -1) < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            ended_ = true;  // an input that cannot be waited for would only spin
            break;
        }
        if (interrupt >= 0 && (ready[1].revents & (POLLERR | POLLNVAL))) {
            interrupt = -1;  // a broken interrupt would wake every poll at once
            continue;
        }
        if (interrupt >= 0 && (ready[1].revents & POLLIN)) {
            eventfd_t count;
            eventfd_read(interrupt, &count);
            if (onEvent) onEvent();
            continue;
        }
        if (!ready[0].revents) continue;
        ssize_t got = read(fd_, buffer_.data(), buffer_.size());
        if (got > 0) {
            start_ = 0;
            end_ = static_cast<size_t>(got);
        } else if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        } else {
            ended_ = true;  // end of input, or an input that cannot be read
        }
    }
    if (start_ == end_) return false;
    byte = buffer_[start_++];
    return true;
}

std::optional<std::string> LineReader::next(int interrupt, const std::function<void()>& onEvent) {
    // Lines already read ahead must not keep a pending event waiting.
    pollfd pending{interrupt, POLLIN, 0};
    if (interrupt >= 0 && start_ < end_ && poll(&pending, 1, 0) == 1) {
        eventfd_t count;
        eventfd_read(interrupt, &count);
        if (onEvent) onEvent();
    }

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

}  // namespace kalmeron
