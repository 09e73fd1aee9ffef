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

// Gives the file `from` in `directoryFd` the first free name there, by a
// rename that never replaces: a name that exists or appears meanwhile is
// skipped. So the name is taken only by a whole file, at the end of its
// write. Returns the name, or an empty string with errno set (`from` is
// then left as it was).
std::string renameToNumbered(int directoryFd, const std::string& from);

}  // namespace kalmeron
