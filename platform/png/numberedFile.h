#pragma once
// The names pictures get when nobody names them: kalmeron-0001.png,
// kalmeron-0002.png, ..., the first that does not exist yet. Print Screen
// and kalmeron-render without -o both take them.
#include <string>

namespace kalmeron {

struct NumberedFile {
    int fd = -1;  // open for writing, empty; -1 when nothing could be created
    std::string name;
};

// Creates the first free name in the directory `directoryFd` (AT_FDCWD: the
// current one). Exclusive creation: a file that exists or appears meanwhile
// is skipped, never opened.
NumberedFile createNumberedFile(int directoryFd);

}  // namespace kalmeron
