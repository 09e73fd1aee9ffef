/*
 * Names a picture in two steps: a hidden file under a random name to write into, then a move to
 * the lowest free number once the caller has finished it.
 */
#include "platform/png/numberedFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace kalmeron {

namespace {

constexpr int lastNumber = 9999999;

// Padded to four digits, longer when needed: 7 gives kalmeron-0007.png, 12345 gives
// kalmeron-12345.png.
std::string numberedName(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "kalmeron-%04d.png", number);
    return name;
}

}  // namespace

WorkingFile createWorkingFile(int directoryFd) {
    std::random_device entropy;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, ".kalmeron-%06x", entropy() & 0xFFFFFFu);
        int fd = openat(directoryFd, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return {fd, name};
        // Only a name already in use earns another random try.
        if (errno != EEXIST) break;
    }
    return {};
}

std::string renameToNumbered(int directoryFd, const std::string& from) {
    bool noReplaceFlag = true;  // file systems without it (some network ones) take a link and an unlink
    for (int number = 1; number <= lastNumber; ++number) {
        std::string name = numberedName(number);
        if (noReplaceFlag) {
            if (renameat2(directoryFd, from.c_str(), directoryFd, name.c_str(), RENAME_NOREPLACE) == 0) return name;
            if (errno == EEXIST) continue;
            // EINVAL is taken to mean the flag is unsupported: this same number is then tried by
            // linkat, which also refuses an existing name.
            if (errno != EINVAL) break;
            noReplaceFlag = false;
        }
        if (linkat(directoryFd, from.c_str(), directoryFd, name.c_str(), 0) == 0) {
            unlinkat(directoryFd, from.c_str(), 0);
            return name;
        }
        if (errno != EEXIST) break;
    }
    return {};
}

}  // namespace kalmeron
