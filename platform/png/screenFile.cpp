#include "platform/png/screenFile.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "platform/png/indexedPng.h"
#include "platform/png/numberedFile.h"

namespace kalmeron {

std::optional<std::string> saveScreenFile(int directoryFd, const uint8_t* attributes, const Rgb (&palette)[16]) {
    // Written under a hidden name first: a numbered name only ever holds a
    // whole picture, whatever ends the run during the write.
    WorkingFile file = createWorkingFile(directoryFd);
    if (file.fd < 0) return std::nullopt;
    std::FILE* out = fdopen(file.fd, "wb");
    if (!out) close(file.fd);
    std::string error;
    bool written = out && writeIndexedPng(out, attributes, palette, error);
    if (out && std::fclose(out) != 0) written = false;
    std::string name = written ? renameToNumbered(directoryFd, file.name) : std::string();
    if (name.empty()) {
        unlinkat(directoryFd, file.name.c_str(), 0);
        return std::nullopt;
    }
    return name;
}

}  // namespace kalmeron
