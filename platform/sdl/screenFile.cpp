#include "platform/sdl/screenFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "platform/png/indexedPng.h"

namespace {

std::string fileName(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "kalmeron-%04d.png", number);
    return name;
}

}  // namespace

std::optional<std::string> saveScreenFile(int directoryFd, const uint8_t* attributes, const Rgb (&palette)[16]) {
    for (int number = 1; number > 0; ++number) {
        std::string name = fileName(number);
        // Exclusive creation: a file that appears meanwhile is skipped, not overwritten.
        int fd = openat(directoryFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return std::nullopt;
        std::FILE* out = fdopen(fd, "wb");
        if (!out) {
            close(fd);
            unlinkat(directoryFd, name.c_str(), 0);
            return std::nullopt;
        }
        std::string error;
        bool written = writeIndexedPng(out, attributes, palette, error);
        if (std::fclose(out) != 0) written = false;
        if (!written) {
            unlinkat(directoryFd, name.c_str(), 0);
            return std::nullopt;
        }
        return name;
    }
    return std::nullopt;
}
