#include <csignal>
#include <cstdlib>
#include <string_view>
#include <unistd.h>

#include "app/common/standardStreams.h"
#include "app/render/endingWatch.h"
#include "app/render/renderTool.h"
#include "console/floatingPoint.h"

using namespace kalmeron;

int main(int argc, char** argv) {
    // A standard descriptor the tool was started without stays unusable but
    // taken: else the first file opened would get its number, and what was
    // meant for it would land in the picture.
    holdClosedStandardStreams();
    setUpFloatingPoint();
    // A closed pipe and a file size limit become errors the tool reports
    // (and cleans up after), not deaths halfway through a write.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    UnfinishedFile unfinished;
    EndingWatch watch(unfinished);
    std::vector<std::string> args(argv + 1, argv + argc);
    // As git tells a terminal that takes no escape sequences.
    const char* term = std::getenv("TERM");
    bool plainTerminal = !term || std::string_view(term) == "dumb";
    RenderStreams streams{stdout, stderr, isatty(STDERR_FILENO) == 1, isatty(STDOUT_FILENO) == 1,
                          ProgressClock::now(), plainTerminal};
    int status = runRender(args, streams, unfinished);
    // Out without destroying the watch and the record, which its thread
    // may still read: it ends with the process, not joined.
    watch.finish();
    std::exit(status);
}
