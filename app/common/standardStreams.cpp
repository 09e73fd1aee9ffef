/*
 * Fills closed descriptors 0 to 2 at start-up, and later boils the state of an output stream down
 * to one error number, which answerPrinted reports and turns into yes or no.
 */
#include "app/common/standardStreams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kalmeron {

void holdClosedStandardStreams() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        // The lowest free number: this one, since those below are taken.
        int opened = open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
        if (opened >= 0 && opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
}

int outputError(std::FILE* out, bool printedAll) {
    // Read before fflush can change errno; a failed print that left errno at 0 still counts, as
    // EIO.
    int error = printedAll ? 0 : errno ? errno : EIO;
    if (std::fflush(out) != 0 && !error) error = errno;
    if (!error && std::ferror(out)) error = EIO;
    return error;
}

bool answerPrinted(const char* program, std::FILE* out, std::FILE* err, bool printedAll) {
    int error = outputError(out, printedAll);
    if (error && error != EPIPE)
        std::fprintf(err, "%s: cannot write to standard output: %s\n", program, std::strerror(error));
    return !error;
}

}  // namespace kalmeron
