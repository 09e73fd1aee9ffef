#include "renderer/runProcess.h"

#include <memory>

#include "console/runToEnding.h"
#include "platform/cores.h"
#include "renderer/codeAddress.h"
#include "renderer/program.h"

namespace kalmeron {

int runProcess(Platform& platform, RendererState& state) {
    // The frame makes the console too big for a thread's stack.
    auto console = std::make_unique<Console>(platform);
    return runToEnding(*console, [&] { mainSequence(state, *console, usableCores()); }, codeAddress);
}

int runProcess(Platform& platform) {
    RendererState state{};
    return runProcess(platform, state);
}

}  // namespace kalmeron
