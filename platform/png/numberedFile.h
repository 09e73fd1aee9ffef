#pragma once
// The names pictures get when nobody names them: kalmeron-0001.png,
// kalmeron-0002.png, ..., the first that does not exist yet. Print Screen
// and kalmeron-render without -o both take them.
#include <string>

namespace kalmeron {

struct WorkingFile {
    int fd = -1;  // open for writing, empty; -1 when nothing could be created
    std::string name;
};

// Creates a new hidden file, .kalmeron-XXXXXX, in the directory
// `directoryFd` (AT_FDCWD: the current one), for a picture on its way to a
// numbered name. Exclusive creation: an existing file is never opened.
WorkingFile createWorkingFile(int directoryFd);

// Gives the file `from` in `directoryFd` the first free name there, by a
// rename that never replaces: a name that exists or appears meanwhile is
// skipped. So the name is taken only by a whole file, at the end of its
// write. Returns the name, or an empty string with errno set (`from` is
// then left as it was).
std::string renameToNumbered(int directoryFd, const std::string& from);

}  // namespace kalmeron
