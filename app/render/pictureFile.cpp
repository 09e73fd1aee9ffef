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

#include "console/palette.h"
#include "platform/png/indexedPng.h"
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

// Where the picture goes: a name in an open directory, and the mode of the
// file it replaces (none: a new file, whose mode the umask gives).
struct Place {
    Descriptor directory;
    std::string name;
    std::optional<mode_t> mode;
};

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

// Closes `fd`.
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

// Into a temporary file in the place's directory, which then takes the
// place's name (replacing the file there) or, for a place without one, the
// next free numbered name, which it returns in `claimed`.
bool writeInPlace(Place& place, const std::vector<uint8_t>& attributes, UnfinishedFile& unfinished,
                  std::string& claimed, std::string& error) {
    int fd = createTemporary(place.directory.fd, unfinished);
    if (fd < 0) return fail(error, errno);
    if (place.mode) fchmod(fd, *place.mode);
    bool written = writePng(fd, attributes, true, error);

    std::lock_guard hold(unfinished.lock);
    const char* temporary = unfinished.name.c_str();
    if (written && place.name.empty()) {
        claimed = renameToNumbered(place.directory.fd, temporary);
        written = !claimed.empty() || fail(error, errno);
    } else if (written && renameat(place.directory.fd, temporary, place.directory.fd, place.name.c_str()) != 0) {
        written = fail(error, errno);
    }
    if (!written) unlinkat(place.directory.fd, temporary, 0);
    unfinished.name.clear();
    unfinished.directoryFd = -1;
    return written;
}

bool writeNamed(const std::string& path, const std::vector<uint8_t>& attributes, UnfinishedFile& unfinished,
                std::string& error) {
    // The target as the shell's `>` finds it, but not cut short: an existing
    // file is replaced only by a whole picture.
    int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    Place place;
    if (fd >= 0) {
        struct stat opened;
        if (fstat(fd, &opened) != 0) {
            close(fd);
            return fail(error, errno);
        }
        if (!S_ISREG(opened.st_mode)) return writePng(fd, attributes, false, error);
        close(fd);
        if (!placeOfOpened(path, opened, place, error)) return false;
        place.mode = opened.st_mode & 07777;
    } else if (errno != ENOENT) {
        return fail(error, errno);
    } else {
        struct stat link;
        bool isLink = lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
        if (!(isLink ? placeAtLinksEnd(path, unfinished, place, error) : openPlace(path, place, error))) return false;
    }
    std::string unused;
    return writeInPlace(place, attributes, unfinished, unused, error);
}

}  // namespace

PictureFileResult writePictureFile(const std::string& path, const std::vector<uint8_t>& attributes,
                                   UnfinishedFile& unfinished) {
    PictureFileResult result;
    if (!path.empty()) {
        result.name = path;
        result.written = writeNamed(path, attributes, unfinished, result.error);
        return result;
    }
    Place current;
    current.directory.fd = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (current.directory.fd < 0)
        fail(result.error, errno);
    else
        result.written = writeInPlace(current, attributes, unfinished, result.name, result.error);
    if (!result.written) result.name = "kalmeron-NNNN.png";
    return result;
}

}  // namespace kalmeron
