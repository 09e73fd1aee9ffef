#include "renderer/runProcess.h"

#include <memory>

#include "console/runToEnding.h"
#include "platform/cores.h"
#include "renderer/codeAddress.h"
#include "renderer/errorCause.h"
#include "renderer/program.h"

namespace kalmeron {

int runProcess(Platform& platform, RendererVariables& state) {
    // The frame makes the console too big for a thread's stack.
    auto console = std::make_unique<Console>(platform);
    auto body = [&] {
        try {
            mainSequence(state, *console, idleCores());
        } catch (const RunTimeError& error) {
            // Only the renderer's variables say what went wrong; the report is the console's.
            std::string cause = errorCause(error, state.entries, state.carried);
            if (!cause.empty()) platform.noteErrorCause(cause);
            throw;
        }
    };
    runToEnding(*console, body, codeAddress);
    return 0;  // however the run ended: the report on the screen tells how
}

int runProcess(Platform& platform) {
    RendererVariables state{};
    return runProcess(platform, state);
}

}  // namespace kalmeron
