#include "platform/png/numberedFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>

namespace kalmeron {

NumberedFile createNumberedFile(int directoryFd) {
    for (int number = 1; number <= 9999999; ++number) {
        char name[32];
        std::snprintf(name, sizeof name, "kalmeron-%04d.png", number);
        int fd = openat(directoryFd, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return {fd, name};
        if (errno != EEXIST) break;
    }
    return {};
}

}  // namespace kalmeron
