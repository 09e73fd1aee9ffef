#include "renderer/kalmeron.h"

#include <memory>

#include "console/runProgram.h"
#include "platform/cores.h"
#include "renderer/codeAddress.h"
#include "renderer/program.h"

int runKalmeron(Platform& platform, RendererState& state) {
    // The frame makes the console too big for a thread's stack.
    auto console = std::make_unique<Console>(platform);
    return runProgram(*console, [&] { mainProgram(state, *console, usableCores()); }, codeAddress);
}

int runKalmeron(Platform& platform) {
    RendererState state{};
    return runKalmeron(platform, state);
}
