#pragma once
// One whole run of the program on a platform: start-up, the main sequence,
// the report and the termination. Returns the process's exit status.
class Platform;
struct RendererState;

int runKalmeron(Platform& platform);
// The same with the renderer's variables held by the caller, to look at after.
int runKalmeron(Platform& platform, RendererState& state);
