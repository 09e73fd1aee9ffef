#include "app/render/pictureFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/palette.h"
#include "platform/png/indexedPng.h"
#include "platform/png/numberedFile.h"

namespace kalmeron {

namespace {

constexpr int maxLinkHops = 40;  // as the kernel's own limit

std::string directoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Follows symbolic links to the file that is finally written; a link to a
// file that does not exist yet ends at that name.
std::string finalTarget(std::string path) {
    for (int hop = 0; hop < maxLinkHops; ++hop) {
        struct stat status;
        if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
        std::string link(static_cast<size_t>(status.st_size > 0 ? status.st_size : 4096) + 1, '\0');
        ssize_t length = readlink(path.c_str(), link.data(), link.size());
        if (length < 0 || static_cast<size_t>(length) >= link.size()) return path;
        link.resize(static_cast<size_t>(length));
        path = link.starts_with('/') ? link : directoryOf(path) + "/" + link;
    }
    return path;
}

// The signals that end a run from outside; held back while the file is
// written, so that an interrupted write can be cleaned up first.
sigset_t endingSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    return signals;
}

bool endingSignalPending() {
    sigset_t pending;
    if (sigpending(&pending) != 0) return false;
    return sigismember(&pending, SIGINT) == 1 || sigismember(&pending, SIGTERM) == 1 ||
           sigismember(&pending, SIGHUP) == 1;
}

// The new file gets the mode the replaced one had, or what a plain creation
// would give it.
mode_t modeFor(const std::string& target) {
    struct stat status;
    if (stat(target.c_str(), &status) == 0) return status.st_mode & 07777;
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

bool writePng(int fd, const std::vector<uint8_t>& attributes, bool sync, std::string& error) {
    std::FILE* out = fdopen(fd, "wb");
    if (!out) {
        error = std::strerror(errno);
        close(fd);
        return false;
    }
    bool written = writeIndexedPng(out, attributes.data(), modeTwelvePalette(), error);
    if (written && sync && fsync(fd) != 0 && errno != EINVAL) {
        written = false;
        error = std::strerror(errno);
    }
    if (std::fclose(out) != 0 && written) {
        written = false;
        error = std::strerror(errno);
    }
    return written;
}

// Into a temporary file in the target's directory, then renamed over it.
bool replaceAtomically(const std::string& target, const std::vector<uint8_t>& attributes, std::string& error) {
    std::string base = target.substr(target.rfind('/') + 1);
    std::string temporary = directoryOf(target) + "/." + base + ".XXXXXX";
    mode_t mode = modeFor(target);
    int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    fchmod(fd, mode);
    bool written = writePng(fd, attributes, true, error);
    if (written && endingSignalPending()) {
        written = false;
        error = "interrupted";
    }
    if (written && rename(temporary.c_str(), target.c_str()) != 0) {
        written = false;
        error = std::strerror(errno);
    }
    if (!written) unlink(temporary.c_str());
    return written;
}

}  // namespace

PictureFileResult writePictureFile(const std::string& path, const std::vector<uint8_t>& attributes) {
    sigset_t ending = endingSignals(), before;
    sigprocmask(SIG_BLOCK, &ending, &before);

    PictureFileResult result;
    if (path.empty()) {
        // The name is taken first, empty; the picture then replaces it.
        NumberedFile reserved = createNumberedFile(AT_FDCWD);
        if (reserved.fd < 0) {
            result.error = std::strerror(errno);
            result.name = "kalmeron-NNNN.png";
        } else {
            close(reserved.fd);
            result.name = reserved.name;
            result.written = replaceAtomically(reserved.name, attributes, result.error);
            if (!result.written) unlink(reserved.name.c_str());
        }
    } else {
        result.name = path;
        std::string target = finalTarget(path);
        struct stat status;
        if (stat(target.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) {
            int fd = open(target.c_str(), O_WRONLY | O_CLOEXEC);
            if (fd < 0)
                result.error = std::strerror(errno);
            else
                result.written = writePng(fd, attributes, false, result.error);
        } else {
            result.written = replaceAtomically(target, attributes, result.error);
        }
    }

    sigprocmask(SIG_SETMASK, &before, nullptr);
    return result;
}

}  // namespace kalmeron
