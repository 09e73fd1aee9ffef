#include <csignal>
#include <cstdio>

#include "app/common/standardStreams.h"
#include "app/programArguments.h"
#include "app/runRecord.h"
#include "platform/sdl/sdlPlatform.h"
#include "renderer/entryText.h"
#include "renderer/runProcess.h"

using namespace kalmeron;

int main(int argc, char** argv) {
    holdClosedStandardStreams();
    // A reader that went away is a failed write, told by the status, not a
    // death by signal (the run ignores the signal too, once it starts).
    std::signal(SIGPIPE, SIG_IGN);
    ProgramArguments arguments = readProgramArguments(argc, argv, stdout, stderr);
    if (arguments.answered) return arguments.status;
    // A file size limit fails a Print Screen's write (which then cleans up
    // and says so in the title), rather than ending the run halfway through it.
    std::signal(SIGXFSZ, SIG_IGN);
    SdlPlatform platform;
    platform.typeEntries(arguments.entries);
    platform.writeEntriesWith(&entryText);
    int status = platform.run([&] { return runProcess(platform); });
    // On the terminal given back: what the run was, once the window is gone.
    if (platform.outputIsConsole()) {
        std::string line = runRecordLine(startedAs(argv[0]), platform.runRecord());
        std::fputs(line.c_str(), stdout);
        std::fflush(stdout);
    }
    return status;
}
