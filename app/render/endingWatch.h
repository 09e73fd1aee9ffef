#pragma once
// The signals that end the tool from outside (Ctrl+C, kill, a hang-up, a
// timer, a CPU limit...), taken on a thread of their own: the unfinished file
// goes first, then the process ends by the signal as it would have, with its
// status and core dump.
//
// Why a thread with sigwait: a handler could not take the record's lock, and
// holding the signals back around the write instead would keep Ctrl+C from
// a write that waits (a FIFO with no reader yet); besides, a signal mask is
// a thread's own, so in a process with workers only a mask set before any
// thread exists covers them all. The write itself is never interrupted: no
// thread takes these signals but the watch's, so no call fails with EINTR.
// A signal ignored at start (nohup, a script's background job) stays
// ignored and changes nothing.
#include <pthread.h>

#include <atomic>
#include <csignal>

#include "app/render/unfinishedFile.h"

namespace kalmeron {

class EndingWatch {
public:
    // On the main thread before any other thread starts: the threads started
    // later inherit the block. Without a thread to spare (a limit on threads
    // or memory), the signals keep their default actions: they end the tool
    // as ever, but may leave the unfinished file.
    explicit EndingWatch(UnfinishedFile& unfinished);
    // Stops watching, the thread joined; the signals stay blocked till exit.
    ~EndingWatch();
    // Stops watching and leaves the thread to end with the process, which
    // spares the run a wake-up of it and a wait for it: for a process that
    // ends next without destroying the watch or the record (std::exit).
    void finish();
    EndingWatch(const EndingWatch&) = delete;
    EndingWatch& operator=(const EndingWatch&) = delete;

private:
    static void* watch(void* self);

    UnfinishedFile& unfinished_;
    sigset_t signals_;
    int firstSignal_ = 0;  // 0: every one ignored, nothing to watch
    std::atomic<bool> stopping_{false};
    pthread_t thread_{};
};

}  // namespace kalmeron
