#pragma once

namespace kalmeron {

// The process's run on a platform: start-up, the main sequence, the report
// and the termination. Returns the process's exit status.
class Platform;
struct RendererVariables;

int runProcess(Platform& platform);
// The same with the renderer's variables held by the caller, to look at after.
int runProcess(Platform& platform, RendererVariables& state);

}  // namespace kalmeron
