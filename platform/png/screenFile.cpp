/*
 * Labels a screen picture and stores it on disk under a numbered name. The texts are built
 * separately and handed to the save by the caller. The save runs in strict order: hidden file,
 * picture, close, rename, so failure at any step ends in nullopt.
 */
#include "platform/png/screenFile.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "platform/png/indexedPng.h"
#include "platform/png/numberedFile.h"

namespace kalmeron {

std::vector<PngText> screenTexts(const std::vector<float>& entries, EntryText entryText) {
    std::vector<PngText> texts;
    if (entries.size() >= 5 && entryText) {
        std::string line = "kalmeron";
        for (size_t i = 0; i < 5; ++i) line.append(" ").append(entryText(entries[i]));
        texts.push_back({"Comment", line});
    }
    texts.push_back({"Software", std::string("kalmeron ") + KALMERON_VERSION});
    return texts;
}

std::optional<std::string> saveScreenFile(int directoryFd, const uint8_t* attributes, const Rgb (&palette)[16],
                                          const std::vector<PngText>& texts) {
    // Written under a hidden name first: a numbered name only ever holds a
    // whole picture, whatever ends the run during the write.
    WorkingFile file = createWorkingFile(directoryFd);
    if (file.fd < 0) return std::nullopt;
    std::FILE* out = fdopen(file.fd, "wb");
    // A successful fdopen owns the descriptor and fclose releases it; only a failed one leaves it
    // to close here.
    if (!out) close(file.fd);
    std::string error;
    bool written = out && writeIndexedPng(out, attributes, palette, error, texts);
    // Buffered bytes may fail only at the close, so its result counts before the rename.
    if (out && std::fclose(out) != 0) written = false;
    std::string name = written ? renameToNumbered(directoryFd, file.name) : std::string();
    if (name.empty()) {
        unlinkat(directoryFd, file.name.c_str(), 0);
        return std::nullopt;
    }
    return name;
}

}  // namespace kalmeron
