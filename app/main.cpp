#include <csignal>

#include "app/programArguments.h"
#include "platform/sdl/SdlPlatform.h"
#include "platform/terminal/standardStreams.h"
#include "renderer/runProcess.h"

using namespace kalmeron;

int main(int argc, char** argv) {
    openClosedStandardStreams();
    if (argc > 1) return answerArguments(argc, argv, stdout, stderr);
    // A file size limit fails a Print Screen's write (which then cleans up
    // and says so in the title), rather than ending the run halfway through it.
    std::signal(SIGXFSZ, SIG_IGN);
    SdlPlatform platform;
    return platform.run([&] { return runProcess(platform); });
}
