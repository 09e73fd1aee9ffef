#pragma once
// Runs the whole program on the fake platform until it ends or until the
// scripted user has nothing more to type.
#include <optional>

#include "consoleFixture.h"
#include "renderer/RendererState.h"
#include "renderer/runProcess.h"

namespace kalmeron {

struct ProgramRun {
    std::optional<int> exitStatus;  // empty: still waiting for input
    RendererState state{};
};

inline ProgramRun runProgramOn(FakePlatform& platform) {
    ProgramRun run;
    try {
        run.exitStatus = runProcess(platform, run.state);
    } catch (const KeyQueueClosed&) {
    }
    return run;
}

// The five entries, typed at the prompts, each ended with Enter.
inline void typeEntries(FakePlatform& platform, std::initializer_list<const char*> lines) {
    for (const char* line : lines) platform.typeText(std::string(line) + "\r");
}

}  // namespace kalmeron
