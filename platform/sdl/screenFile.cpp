/*
 * Writes a screen as an indexed PNG into a newly created numbered file, and unlinks that file when
 * a later step fails.
 */
#include "platform/sdl/screenFile.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "platform/png/indexedPng.h"
#include "platform/png/numberedFile.h"

namespace kalmeron {

std::optional<std::string> saveScreenFile(int directoryFd, const uint8_t* attributes, const Rgb (&palette)[16]) {
    NumberedFile file = createNumberedFile(directoryFd);
    if (file.fd < 0) return std::nullopt;
    std::FILE* out = fdopen(file.fd, "wb");
    if (!out) {
        // Without a stream the descriptor is still ours to close; once fdopen succeeds, fclose
        // closes it.
        close(file.fd);
        unlinkat(directoryFd, file.name.c_str(), 0);
        return std::nullopt;
    }
    std::string error;
    bool written = writeIndexedPng(out, attributes, palette, error);
    // Closing flushes buffered bytes, so a write error may first appear here.
    if (std::fclose(out) != 0) written = false;
    if (!written) {
        unlinkat(directoryFd, file.name.c_str(), 0);
        return std::nullopt;
    }
    return file.name;
}

}  // namespace kalmeron
