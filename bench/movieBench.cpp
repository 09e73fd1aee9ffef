// A movie's frames drawn both ways the tool can: a frame to a core, or
// one frame at a time with its scan on every core; frames a second for
// each, at the given scale. Not a test: `movieBench [FRAMES [SCALE
// [THREADS]]]` on the zoom 1 2 4 2 4 to 1 -2.5 3.5 -2.75 3.5.
// app/render/movieFrames.cpp picks the way from these figures.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/render/movieFrames.h"
#include "platform/cores.h"

using namespace kalmeron;

int main(int argc, char** argv) {
    int frames = argc > 1 ? std::atoi(argv[1]) : 60;
    int scale = argc > 2 ? std::atoi(argv[2]) : 1;
    unsigned cores = argc > 3 ? unsigned(std::atoi(argv[3])) : usableCores();
    MoviePlan plan = planMovie({1, 2, 4, 2, 4}, {1, -2.5f, 3.5f, -2.75f, 3.5f}, frames, scale);
    if (!plan.problem.empty()) {
        std::fprintf(stderr, "%s\n", plan.problem.c_str());
        return 1;
    }
    struct Way {
        const char* name;
        FrameWork work;
    };
    const Way ways[] = {{"a frame to a core", {cores, 1}}, {"each frame on every core", {1, cores}}};
    for (const Way& way : ways) {
        auto start = std::chrono::steady_clock::now();
        drawFrames(plan.frames, 0, frames - 1, scale, way.work, [](int, const Picture&) { return true; }, nullptr);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("scale %d, %u cores, %s: %d frames in %.2f s, %.2f frames a second\n", scale, cores, way.name,
                    frames, seconds, frames / seconds);
    }
}
