#pragma once
// kalmeron-render as a function: the command line in, the picture and the
// messages out, the exit status returned. main() only hands it the process's
// arguments and streams.
#include <cstdio>
#include <string>
#include <vector>

#include "app/render/progressLine.h"
#include "app/render/unfinishedFile.h"

namespace kalmeron {

struct RenderStreams {
    std::FILE* out;          // standard output: the picture for "-o -", the usage for --help
    std::FILE* err;          // messages, the run-time error report, the progress line
    bool errIsTerminal;      // the progress line is drawn only on a terminal
    bool outIsTerminal;      // "-o -" refuses to pour a picture onto a terminal
    // When the work began: the progress line waits a second from here.
    ProgressClock::time_point started = ProgressClock::now();
    bool errIsPlainTerminal = false;  // TERM=dumb: no erase sequences for the progress line
};

namespace renderStatus {
constexpr int done = 0;
constexpr int runTimeError = 1;
constexpr int refused = 2;  // a bad command line or a number the prompts refuse
constexpr int notWritten = 3;  // also: standard output failed, or its reader went away
}  // namespace renderStatus

// `args` without the program name. The temporary file of a write under way
// is recorded in `unfinished`, for whoever ends the process early.
int runRender(const std::vector<std::string>& args, const RenderStreams& streams, UnfinishedFile& unfinished);

}  // namespace kalmeron
