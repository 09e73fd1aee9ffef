#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "app/render/endingWatch.h"
#include "app/render/renderTool.h"
#include "console/floatingPoint.h"

using namespace kalmeron;

int main(int argc, char** argv) {
    // A standard descriptor the tool was started without stays unusable (a
    // write to it fails), but taken: else the first file opened would get its
    // number, and what was meant for it would land in the picture.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
        if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
    setUpFloatingPoint();
    // A closed pipe and a file size limit become errors the tool reports
    // (and cleans up after), not deaths halfway through a write.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    UnfinishedFile unfinished;
    EndingWatch watch(unfinished);
    std::vector<std::string> args(argv + 1, argv + argc);
    return runRender(args, {stdout, stderr, isatty(STDERR_FILENO) == 1, isatty(STDOUT_FILENO) == 1}, unfinished);
}
