// Times the parallel scan and the lanes on one thread against the sequential
// scan on a few pictures, and the sequential path against a bare loop of the
// same arithmetic. Prints medians and whether every way gave the same
// picture and the same carried state. Not a test: run it by hand, `parallelBench [RUNS]`.
#include <algorithm>

#include "bench/medianSeconds.h"
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/cores.h"
#include "platform/fake/fakePlatform.h"
#include "renderer/codeAddress.h"
#include "renderer/consoleEnv.h"
#include "renderer/fastScan/parallelScan.h"

using namespace kalmeron;

namespace {

constexpr int64_t scanPoints = screenSize::grid.points();

// What a scan leaves: the visible picture, the carried state and how it ended.
struct ScanResult {
    std::vector<uint8_t> frame;
    float exponentSum;
    int16_t sumLimit, row, column;
    std::optional<RunTimeError> failure;

    bool operator==(const ScanResult& o) const {
        bool sameFailure = failure.has_value() == o.failure.has_value() &&
                           (!failure || (failure->code == o.failure->code &&
                                           codeAddress(failure->where).offset == codeAddress(o.failure->where).offset));
        return frame == o.frame && std::memcmp(&exponentSum, &o.exponentSum, sizeof exponentSum) == 0 &&
               sumLimit == o.sumLimit && row == o.row && column == o.column && sameFailure;
    }
};

// The program's own screen and poll, on the fake platform.
struct ProgramConsole {
    FakePlatform platform;
    std::unique_ptr<Console> console = std::make_unique<Console>(platform);
    ProgramConsole() {
        console->runTime.keys = &platform.keyQueue();
        recordStartupScreen(console->screen, platform, true);
        selectScreenMode(console->screen, 12, CodePlace::graphicsMode);
    }
    std::vector<uint8_t> frame() const { return platform.frame(); }
};

// As scanOnCores chooses, or forced: the sequential scan, or the lanes on the calling thread alone.
enum class Way { chosen, sequential, lanesAlone };

ScanResult scanWith(const RendererState& derived, unsigned threads, Way way = Way::chosen) {
    RendererState r = derived;
    ProgramConsole program;
    ConsoleEnv env{*program.console};
    EnvSink sink(env);
    std::optional<RunTimeError> failure;
    try {
        if (way == Way::sequential)
            scanPlane(r, env);
        else if (way == Way::lanesAlone)
            scanInLanes(r, sink);
        else
            scanOnCores(r, env, threads);
    } catch (const RunTimeError& error) {
        failure = error;
    }
    return {program.frame(), r.exponentSum, r.sumLimit, r.row, r.column, failure};
}

// Nothing but the arithmetic: polls and plots that the compiler removes.
struct BareEnv {
    void poll() {}
    void plot(int16_t, int16_t, int16_t) {}
};

void bareScan(const RendererState& derived) {
    RendererState r = derived;
    BareEnv env;
    try {
        scanPlane(r, env);
    } catch (const RunTimeError&) {
    }
    // Keeps the result observable, so the loop is not dropped.
    asm volatile("" : : "r"(&r) : "memory");
}

// The share of points whose orbit escapes in the warm-up: the points whose
// sum goes on from the point before. The sum loop's start would overwrite a
// sumLimit of -1, so one that is left means the point escaped before it.
struct EscapeShare {
    double warmup, failed;
};

struct FirstPlot {};
struct StopAtFirstPlot {
    void poll() {}
    void plot(int16_t, int16_t, int16_t) { throw FirstPlot{}; }
};

EscapeShare warmupEscapes(const RendererState& derived) {
    int escaped = 0, failed = 0;
    StopAtFirstPlot env;
    for (int16_t row = 0; row <= screenSize::height; ++row)
        for (int16_t column = 0; column <= screenSize::width; ++column) {
            RendererState r = derived;
            r.row = row;
            r.column = column;
            r.sumLimit = -1;
            try {
                setRowRate(r, env);
                setColumnRate(r, env);
                iteratePoint(r, env, column, row);
            } catch (const FirstPlot&) {
            } catch (const RunTimeError&) {
                ++failed;
                continue;
            }
            if (r.sumLimit == -1) ++escaped;
        }
    return {double(escaped) / scanPoints, double(failed) / scanPoints};
}

struct Picture {
    const char* name;
    float firstStep, x1, x2, y1, y2;
};

}  // namespace

int main(int argc, char** argv) {
    int runs = argc > 1 ? std::max(1, std::stoi(argv[1])) : 3;
    unsigned cores = usableCores();
    std::vector<unsigned> threadCounts = {1};
    for (unsigned t : {2u, cores})
        if (t > threadCounts.back()) threadCounts.push_back(t);

    const Picture pictures[] = {
        {"1, 2, 4, 2, 4", 1, 2, 4, 2, 4},
        {"255, 2, 4, 2, 4 (two steps a loop)", 255, 2, 4, 2, 4},
        {"1, -3, 12, -3, 12 (mostly warm-up escapes)", 1, -3, 12, -3, 12},
        // Every point escapes and the zero sumLimit it starts with is carried
        // through: no sum step runs at all.
        {"1, -4.5, 40, -4.5, 40 (warm-up escapes only)", 1, -4.5f, 40, -4.5f, 40},
        {"0, -3.5, 4, -3.5, 4 (no escapes, 257 logs)", 0, -3.5f, 4, -3.5f, 4},
    };

    std::printf("parallel scan, median of %d runs, %u cores\n", runs, cores);
    for (const Picture& p : pictures) {
        RendererState derived = planeOf(p.firstStep, p.x1, p.x2, p.y1, p.y2);
        EscapeShare share = warmupEscapes(derived);
        std::printf("%s: %.1f %% of points escape in the warm-up, %.1f %% fail\n", p.name, 100 * share.warmup,
                    100 * share.failed);
        ScanResult reference = scanWith(derived, 1, Way::sequential);
        if (reference.failure) std::printf("  the scan ends in error %u\n", unsigned(reference.failure->code));
        bool identical = true;
        double sequential = 0;
        auto row = [&](const char* label, unsigned threads, Way way) {
            ScanResult result;
            double seconds = medianSeconds(runs, [&] { result = scanWith(derived, threads, way); });
            if (way == Way::sequential) sequential = seconds;
            bool same = result == reference;
            identical = identical && same;
            std::printf("  %-12s %8.3f s  %7.3f Mpoints/s  x%5.2f%s\n", label, seconds, scanPoints / seconds / 1e6,
                        sequential / seconds, same ? "" : "  DIFFERENT PICTURE");
        };
        row("sequential", 1, Way::sequential);
        if (lanesTakePlane(derived)) row("lanes alone", 1, Way::lanesAlone);
        for (unsigned threads : threadCounts) {
            std::string label = std::to_string(threads) + (threads == 1 ? " thread" : " threads");
            row(label.c_str(), threads, Way::chosen);
        }
        std::printf("  pictures and carried state of all thread counts identical: %s\n", identical ? "yes" : "NO");
    }

    std::printf("sequential path against a bare loop of the same arithmetic, 1, 2, 4, 2, 4\n");
    RendererState derived = planeOf(1, 2, 4, 2, 4);
    double bare = medianSeconds(runs, [&] { bareScan(derived); });
    double sequential = medianSeconds(runs, [&] { scanWith(derived, 1, Way::sequential); });
    std::printf("  bare %.3f s, sequential with the program's polls and plots %.3f s: %+.1f %%\n", bare, sequential,
                100 * (sequential / bare - 1));
}
