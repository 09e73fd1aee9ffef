#pragma once
// Lines of a file descriptor (standard input when it is redirected), read
// with plain read calls so that nothing is taken beyond what is asked for
// by a buffer the descriptor's other users cannot see.
#include <functional>
#include <optional>
#include <string>

constexpr size_t maxInputLine = 255;

class LineReader {
public:
    explicit LineReader(int fd) : fd_(fd) {}

    // The next line without its LF or CR LF, cut at maxInputLine characters
    // (the rest of that line is skipped); a last line without LF counts.
    // nullopt at the end of input. Blocks while nothing has arrived; whenever
    // `interrupt` (an eventfd, or -1) is signalled meanwhile, runs `onEvent`
    // and goes on waiting.
    std::optional<std::string> next(int interrupt = -1, const std::function<void()>& onEvent = {});

private:
    bool readByte(char& byte, int interrupt, const std::function<void()>& onEvent);

    int fd_;
    bool ended_ = false;
};
