#include <csignal>
#include <cstdio>

#include "app/common/standardStreams.h"
#include "app/programArguments.h"
#include "app/runRecord.h"
#include "explore/gestures.h"
#include "explore/runController.h"
#include "platform/sdl/sdlPlatform.h"
#include "renderer/entry/entryText.h"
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
    // Each view a gesture leads to is a run of its own, in the same window.
    RunController controller;
    startWith(controller, arguments.entries);
    platform.explore({
        .gesture = [&](const ViewGesture& gesture, const std::vector<float>& entries) {
            return nextRunFor(controller, gesture, entries);
        },
        .readout = [&](double x, double y, const std::vector<float>& entries) {
            return readoutFor(controller, entries, x, y);
        },
        .box = [](double x, double y, double toX, double toY) -> std::optional<std::array<double, 4>> {
            std::optional<PixelBox> box = boxOf(x, y, toX, toY);
            if (!box) return std::nullopt;
            return std::array<double, 4>{box->left, box->top, box->width, box->height};
        },
    });
    int status = platform.run([&] { return runProcess(platform); });
    // On the terminal given back: what the runs were, a line a view, once the window is gone.
    if (platform.outputIsConsole()) {
        std::string command = startedAs(argv[0]);
        for (const SdlPlatform::RunRecord& record : platform.runRecords())
            std::fputs(runRecordLine(command, record).c_str(), stdout);
        std::fflush(stdout);
    }
    return status;
}
