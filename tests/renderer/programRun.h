#pragma once
// Runs the whole program on the fake platform until it ends or until the
// scripted user has nothing more to type.
#include <optional>

#include "consoleFixture.h"
#include "renderer/rendererVariables.h"
#include "renderer/runProcess.h"

namespace kalmeron {

struct ProgramRun {
    std::optional<int> exitStatus;  // empty: still waiting for input
    RendererVariables state{};
};

// The run with the renderer's variables where the caller can read them: on
// the program thread while it runs (a drawing's turn), on any other after.
inline std::optional<int> runProgramOn(FakePlatform& platform, RendererVariables& state) {
    try {
        return runProcess(platform, state);
    } catch (const KeyQueueClosed&) {
        return std::nullopt;
    }
}

inline ProgramRun runProgramOn(FakePlatform& platform) {
    ProgramRun run;
    run.exitStatus = runProgramOn(platform, run.state);
    return run;
}

// The five entries, typed at the prompts, each ended with Enter.
inline void typeEntries(FakePlatform& platform, std::initializer_list<const char*> lines) {
    for (const char* line : lines) platform.typeText(std::string(line) + "\r");
}

}  // namespace kalmeron
