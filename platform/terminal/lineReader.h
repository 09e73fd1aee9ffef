#pragma once
// Lines of a file descriptor (standard input when it is redirected), read
// in blocks. What was read ahead and never asked for is given back to a
// seekable input when the reader goes, so that whoever reads the descriptor
// next starts right after the last line taken.
#include <array>
#include <functional>
#include <optional>
#include <string>

namespace kalmeron {

constexpr size_t maxInputLine = 255;

class LineReader {
public:
    explicit LineReader(int fd) : fd_(fd) {}
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // The next line without its LF or CR LF, cut at maxInputLine characters
    // (the rest of that line is skipped); a last line without LF counts.
    // nullopt at the end of input. Blocks while nothing has arrived; whenever
    // `interrupt` (an eventfd, or -1) is signalled meanwhile, or before the
    // line when it already is, runs `onEvent` and goes on waiting. On the
    // program thread; `interrupt` is written by whichever thread swallowed a stroke.
    std::optional<std::string> next(int interrupt = -1, const std::function<void()>& onEvent = {});

private:
    bool readByte(char& byte, int interrupt, const std::function<void()>& onEvent);

    int fd_;
    bool ended_ = false;
    std::array<char, 65536> buffer_;
    size_t start_ = 0, end_ = 0;  // the bytes of buffer_ read but not yet taken
};

}  // namespace kalmeron
