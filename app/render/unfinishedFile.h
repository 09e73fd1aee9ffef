#pragma once
// The temporary file a write has under way, for whoever ends the process
// early: it removes the file first. The write holds the lock around each
// step that creates, renames or removes the file, so that this record and
// the directory agree whenever someone else takes the lock.
#include <mutex>
#include <string>

namespace kalmeron {

struct UnfinishedFile {
    std::mutex lock;
    int directoryFd = -1;
    std::string name;  // empty: no file under way
};

}  // namespace kalmeron
