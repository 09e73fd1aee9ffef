#include "app/programArguments.h"
#include "platform/sdl/SdlPlatform.h"
#include "platform/terminal/standardStreams.h"
#include "renderer/runProcess.h"

using namespace kalmeron;

int main(int argc, char** argv) {
    openClosedStandardStreams();
    if (argc > 1) return answerArguments(argc, argv, stdout, stderr);
    SdlPlatform platform;
    return platform.run([&] { return runProcess(platform); });
}
