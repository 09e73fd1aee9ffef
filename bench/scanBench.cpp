// Times full scans: the whole program on the fake platform for a few
// parameter sets, and the scan's arithmetic with and without the line polls.
// Prints the median of several runs. Not a test: run it by hand.
#include "bench/medianSeconds.h"
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "console/runTimeState.h"
#include "console/colourAttribute.h"
#include "console/runTimeError.h"
#include "platform/fake/fakePlatform.h"
#include "renderer/scan/scan.h"
#include "renderer/runProcess.h"

using namespace kalmeron;

namespace {

// Each call builds a new platform and queues every entry, ended by a carriage return, before the
// program starts. KeyQueueClosed counts as a normal end of the run; other exceptions pass to the
// caller.
void wholeProgram(const std::vector<std::string>& entries) {
    FakePlatform platform;
    for (const std::string& line : entries) platform.typeText(line + "\r");
    try {
        runProcess(platform);
    } catch (const KeyQueueClosed&) {
    }
}

struct PolledEnv {
    RunTimeState& rt;
    FrameBuffer& frame;
    void poll() { linePoll(rt); }
    void plot(int16_t x, int16_t y, int16_t colour) {
        // Points outside the frame are dropped here, before they could reach the frame buffer.
        if (x >= 0 && x < frameWidth && y >= 0 && y < frameHeight) frame.set(x, y, colourAttribute(colour));
    }
};

// Plots exactly as PolledEnv does, so the two timings differ only by the poll, whose empty body
// the compiler can remove.
struct UnpolledEnv {
    FrameBuffer& frame;
    void poll() {}
    void plot(int16_t x, int16_t y, int16_t colour) {
        if (x >= 0 && x < frameWidth && y >= 0 && y < frameHeight) frame.set(x, y, colourAttribute(colour));
    }
};

// Being a template, it gets its own scan loop for each environment. The carried state starts from
// zero in every run, so all runs do the same work.
template <class Env>
void scanOnce(const DerivedPlane& plane, Env& env) {
    Carried r{};
    scanPlane(plane, r, env);
}

}  // namespace

int main(int argc, char** argv) {
    int runs = argc > 1 ? std::stoi(argv[1]) : 5;
    struct Set {
        const char* name;
        std::vector<std::string> entries;
    } sets[] = {{"all parameters 0", {"", "", "", "", ""}}, {"1, 2, 4, 2, 4", {"1", "2", "4", "2", "4"}}};
    std::printf("whole program on the fake platform, median of %d runs\n", runs);
    for (const Set& set : sets) {
        double seconds = medianSeconds(runs, [&] { wholeProgram(set.entries); });
        // 308321 is 641 × 481 points; a median of 0.5 s would print 0.62 Mpoints/s.
        std::printf("  %-18s %7.3f s  %6.2f Mpoints/s\n", set.name, seconds, 308321 / seconds / 1e6);
    }

    std::printf("scan arithmetic, 1, 2, 4, 2, 4: polls against polls compiled out\n");
    auto frame = std::make_unique<FrameBuffer>();
    RunTimeState rt;
    const DerivedPlane plane = planeOf({1, 2, 4, 2, 4});
    PolledEnv polled{rt, *frame};
    UnpolledEnv bare{*frame};
    double withPolls = medianSeconds(runs, [&] { scanOnce(plane, polled); });
    double without = medianSeconds(runs, [&] { scanOnce(plane, bare); });
    // A ratio of 1.050 means the polls add 5 % to the bare scan.
    std::printf("  with polls %.3f s, without %.3f s, ratio %.3f\n", withPolls, without, withPolls / without);
}
