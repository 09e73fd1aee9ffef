#include "app/render/pictureFile.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/png/numberedFile.h"

namespace kalmeron {

namespace {

// A descriptor of our own, closed with its scope.
struct Descriptor {
    int fd = -1;
    Descriptor() = default;
    explicit Descriptor(int fd) : fd(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd >= 0) close(fd);
    }
};

}  // namespace

// Where the picture goes: a name in an open directory, and the mode of the
// file it replaces (none: a new file, whose mode the umask gives).
struct PictureFile::Place {
    Descriptor directory;
    std::string name;
    std::optional<mode_t> mode;
};

namespace {

using Place = PictureFile::Place;

std::string directoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

bool fail(std::string& error, int number) {
    error = std::strerror(number);
    return false;
}

// `path`'s directory, found by the kernel, and its last name.
bool openPlace(const std::string& path, Place& place, std::string& error) {
    place.name = nameOf(path);
    if (place.name.empty()) return fail(error, EISDIR);  // "x/": as the shell's `>` says
    place.directory.fd = open(directoryOf(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    return place.directory.fd >= 0 || fail(error, errno);
}

// The directory and name of the file `path` opened (`opened` is its status):
// the links resolved, and the name checked to be that very file.
bool placeOfOpened(const std::string& path, const struct stat& opened, Place& place, std::string& error) {
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved) return fail(error, errno);
    std::string real(resolved);
    std::free(resolved);
    if (!openPlace(real, place, error)) return false;
    struct stat found;
    if (fstatat(place.directory.fd, place.name.c_str(), &found, AT_SYMLINK_NOFOLLOW) != 0) return fail(error, errno);
    if (found.st_dev != opened.st_dev || found.st_ino != opened.st_ino) {
        error = "the file was moved while it was opened";
        return false;
    }
    return true;
}

// A link to no file yet: the kernel follows it as any open() does, with its
// protections, and creates the file it ends at. That shows where the
// picture goes; the empty file goes again at once, under the record's lock,
// so that an ending signal finds nothing to clean and nothing is left of it.
bool placeAtLinksEnd(const std::string& path, UnfinishedFile& unfinished, Place& place, std::string& error) {
    std::lock_guard hold(unfinished.lock);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return fail(error, errno);
    struct stat created;
    bool found = fstat(fd, &created) == 0;
    close(fd);
    if (!found) return fail(error, errno);
    // Someone else's file appeared in between: theirs, not ours to take.
    if (!S_ISREG(created.st_mode) || created.st_size != 0) return fail(error, EEXIST);
    if (!placeOfOpened(path, created, place, error)) return false;
    unlinkat(place.directory.fd, place.name.c_str(), 0);
    return true;
}

// A name of fixed length, so that it fits wherever the target's fits.
std::string temporaryName() {
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[6];
    if (getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        unsigned long mix = static_cast<unsigned long>(now.tv_nsec) ^ static_cast<unsigned long>(getpid()) << 20;
        for (unsigned char& byte : random) byte = static_cast<unsigned char>(mix >>= 5);
    }
    std::string name = ".kalmeron-";
    for (unsigned char byte : random) name += letters[byte % (sizeof letters - 1)];
    return name;
}

// Created and recorded as one step, so that an ending signal never misses it.
int createTemporary(int directoryFd, UnfinishedFile& unfinished) {
    std::lock_guard hold(unfinished.lock);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = temporaryName();
        int fd = openat(directoryFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            unfinished.directoryFd = directoryFd;
            unfinished.name = name;
            return fd;
        }
        if (errno != EEXIST) break;
    }
    return -1;
}

}  // namespace

PictureFile::PictureFile(UnfinishedFile& unfinished) : unfinished_(unfinished) {}

PictureFile::~PictureFile() {
    if (out_) std::fclose(out_);
    if (!temporary_) return;
    std::lock_guard hold(unfinished_.lock);
    unlinkat(directory_, unfinished_.name.c_str(), 0);
    unfinished_.name.clear();
    unfinished_.directoryFd = -1;
    close(directory_);
}

bool PictureFile::openStream(int fd, std::string& error) {
    out_ = fdopen(fd, "wb");
    if (out_) return true;
    error = std::strerror(errno);
    close(fd);
    return false;
}

// Into a temporary file in the place's directory, which at the end takes
// the place's name (replacing the file there) or, for a place without one,
// the next free numbered name.
bool PictureFile::openInPlace(Place& place, std::string& error) {
    int fd = createTemporary(place.directory.fd, unfinished_);
    if (fd < 0) return fail(error, errno);
    // The directory stays open with the record, which names it.
    directory_ = place.directory.fd;
    place.directory.fd = -1;
    temporary_ = true;
    finalName_ = place.name;
    if (place.mode) fchmod(fd, *place.mode);
    return openStream(fd, error);
}

bool PictureFile::openNamed(const std::string& path, std::string& error) {
    // The target as the shell's `>` finds it, but not cut short: an existing
    // file is replaced only by a whole picture.
    int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    Place place;
    if (fd >= 0) {
        struct stat opened;
        if (fstat(fd, &opened) != 0) {
            close(fd);
            return fail(error, errno);
        }
        if (!S_ISREG(opened.st_mode)) return openStream(fd, error);
        close(fd);
        if (!placeOfOpened(path, opened, place, error)) return false;
        place.mode = opened.st_mode & 07777;
    } else if (errno != ENOENT) {
        return fail(error, errno);
    } else {
        struct stat link;
        bool isLink = lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
        if (!(isLink ? placeAtLinksEnd(path, unfinished_, place, error) : openPlace(path, place, error))) return false;
    }
    return openInPlace(place, error);
}

bool PictureFile::open(const std::string& path, std::string& error) {
    if (!path.empty()) return openNamed(path, error);
    Place current;
    current.directory.fd = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (current.directory.fd < 0) return fail(error, errno);
    return openInPlace(current, error);
}

bool PictureFile::finish(std::string& claimed, std::string& error) {
    std::FILE* out = out_;
    out_ = nullptr;
    bool written = true;
    if (temporary_ && (std::fflush(out) != 0 || (fsync(fileno(out)) != 0 && errno != EINVAL)))
        written = fail(error, errno);
    if (std::fclose(out) != 0 && written) written = fail(error, errno);
    if (!temporary_) return written;

    std::lock_guard hold(unfinished_.lock);
    const char* temporary = unfinished_.name.c_str();
    if (written && finalName_.empty()) {
        claimed = renameToNumbered(directory_, temporary);
        written = !claimed.empty() || fail(error, errno);
    } else if (written && renameat(directory_, temporary, directory_, finalName_.c_str()) != 0) {
        written = fail(error, errno);
    }
    if (!written) unlinkat(directory_, temporary, 0);
    unfinished_.name.clear();
    unfinished_.directoryFd = -1;
    close(directory_);
    temporary_ = false;
    return written;
}

}  // namespace kalmeron
