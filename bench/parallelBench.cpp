// Times the parallel scan and the lanes on one thread against the sequential
// scan on a few pictures, and the sequential path against a bare loop of the
// same arithmetic. Prints medians, the caller's share of the time (its
// settling, less its waits for the workers: the scan's serial part), and
// whether every way gave the same picture and the same carried state. Not a
// test: run it by hand, `parallelBench [RUNS] [SCALE]`. At a poster's scale
// (planeOf's scale) every point's colour is kept and taken a row at
// a time, as kalmeron-render takes them; the sequential scan, minutes long
// there, is left out, and the one-thread scan is the reference.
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
#include "renderer/fastScan/routeChoice.h"

using namespace kalmeron;

namespace {

// What a scan leaves: the visible picture (every point's colour at a
// poster's scale), the carried state and how it ended.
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

// A poster's points, each its last colour, taken a row at a time; nothing polls.
struct PosterEnv {
    int columns;
    std::vector<uint8_t> colours;
    explicit PosterEnv(ScanGrid grid) : columns(grid.columns), colours(grid.points(), 0) {}
    void poll() {}
    void plot(int16_t column, int16_t row, int16_t colour) {
        colours[size_t(row) * columns + column] = static_cast<uint8_t>(colour);
    }
    void plotSettled(int16_t row, int16_t firstColumn, const int16_t* settled, int count) {
        uint8_t* out = &colours[size_t(row) * columns + firstColumn];
        for (int i = 0; i < count; ++i)
            if (settled[i] >= 0) out[i] = static_cast<uint8_t>(settled[i]);
    }
};

// The route chooseRoute takes (none given), or one forced: the reference
// scan, or the lanes on the calling thread alone.
using Way = std::optional<Route>;
constexpr Way chosen = std::nullopt;

// The route with the caller's times where the block scan takes it.
template <ScanEnv Env>
void scanOn(const DerivedPlane& plane, Carried& r, Env& env, unsigned threads, Way way, SettleTimes& times) {
    RouteChoice route = way ? RouteChoice{*way, 1, {}} : chooseRoute(plane, threads);
    scan(plane, r, env, route, WorkerPool::shared(), &times);
}

ScanResult scanWith(const DerivedPlane& derived, unsigned threads, Way way, SettleTimes& times) {
    Carried r{};
    std::optional<RunTimeError> failure;
    std::vector<uint8_t> picture;
    try {
        if (derived.screenWidth == screenSize::width) {
            ProgramConsole program;
            ConsoleEnv env{*program.console};
            try {
                scanOn(derived, r, env, threads, way, times);
            } catch (...) {
                picture = program.frame();
                throw;
            }
            picture = program.frame();
        } else {
            PosterEnv env(scanGridOf(derived));
            try {
                scanOn(derived, r, env, threads, way, times);
            } catch (...) {
                picture = std::move(env.colours);
                throw;
            }
            picture = std::move(env.colours);
        }
    } catch (const RunTimeError& error) {
        failure = error;
    }
    return {std::move(picture), r.exponentSum, r.sumLimit, r.row, r.column, failure};
}

ScanResult scanWith(const DerivedPlane& derived, unsigned threads, Way way = chosen) {
    SettleTimes times;
    return scanWith(derived, threads, way, times);
}

// Nothing but the arithmetic: polls and plots that the compiler removes.
struct BareEnv {
    void poll() {}
    void plot(int16_t, int16_t, int16_t) {}
};

void bareScan(const DerivedPlane& derived) {
    Carried r{};
    BareEnv env;
    try {
        scanPlane(derived, r, env);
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

EscapeShare warmupEscapes(const DerivedPlane& derived) {
    int escaped = 0, failed = 0;
    StopAtFirstPlot env;
    for (int16_t row = 0; row <= derived.screenHeight; ++row)
        for (int16_t column = 0; column <= derived.screenWidth; ++column) {
            Carried r{};
            r.row = row;
            r.column = column;
            r.sumLimit = -1;
            try {
                setRowRate(derived, r, env);
                setColumnRate(derived, r, env);
                iteratePoint(derived, r, env, column, row);
            } catch (const FirstPlot&) {
            } catch (const RunTimeError&) {
                ++failed;
                continue;
            }
            if (r.sumLimit == -1) ++escaped;
        }
    double points = double(scanGridOf(derived).points());
    return {escaped / points, failed / points};
}

struct Picture {
    const char* name;
    Entries entries;
};

double loadAverage() {
    double load = 0;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1) load = 0;
        std::fclose(f);
    }
    return load;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = argc > 1 ? std::max(1, std::stoi(argv[1])) : 3;
    int scale = argc > 2 ? std::clamp(std::stoi(argv[2]), 1, int{screenSize::maxScale}) : 1;
    unsigned cores = usableCores();
    std::vector<unsigned> threadCounts = {1};
    for (unsigned t : {2u, cores})
        if (t > threadCounts.back()) threadCounts.push_back(t);

    const Picture pictures[] = {
        {"1, 2, 4, 2, 4", {1, 2, 4, 2, 4}},
        {"255, 2, 4, 2, 4 (two steps a loop)", {255, 2, 4, 2, 4}},
        {"1, -3, 12, -3, 12 (mostly warm-up escapes)", {1, -3, 12, -3, 12}},
        // Every point escapes and the zero sumLimit it starts with is carried
        // through: no sum step runs at all.
        {"1, -4.5, 40, -4.5, 40 (warm-up escapes only)", {1, -4.5f, 40, -4.5f, 40}},
        {"0, -3.5, 4, -3.5, 4 (no escapes, 257 logs)", {0, -3.5f, 4, -3.5f, 4}},
    };

    const bool poster = scale > 1;
    std::printf("parallel scan at scale %d, median of %d runs, %u cores; load %.2f\n", scale, runs, cores,
                loadAverage());
    std::printf("  the caller's share: its settling less its waits, of the scan's time (shared scans only)\n");
    for (const Picture& p : pictures) {
        const DerivedPlane derived = planeOf(p.entries, scale);
        const double scanPoints = double(scanGridOf(derived).points());
        if (!poster) {
            EscapeShare share = warmupEscapes(derived);
            std::printf("%s: %.1f %% of points escape in the warm-up, %.1f %% fail\n", p.name, 100 * share.warmup,
                        100 * share.failed);
        } else {
            std::printf("%s\n", p.name);
        }
        std::optional<ScanResult> reference;
        bool identical = true;
        double base = 0;
        auto row = [&](const char* label, unsigned threads, Way way) {
            // Each run's time with its caller's times; the median run's.
            ScanResult result;
            std::vector<std::pair<double, SettleTimes>> timed;
            for (int run = 0; run < runs; ++run) {
                SettleTimes t;
                double seconds = medianSeconds(1, [&] { result = scanWith(derived, threads, way, t); });
                timed.push_back({seconds, t});
            }
            std::sort(timed.begin(), timed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            auto [s, times] = timed[timed.size() / 2];
            if (base == 0) base = s;
            if (!reference) reference = result;
            bool same = result == *reference;
            identical = identical && same;
            std::printf("  %-12s %8.3f s  %7.3f Mpoints/s  x%5.2f", label, s, scanPoints / s / 1e6, base / s);
            using Seconds = std::chrono::duration<double>;
            double settling = Seconds(times.settling).count();
            if (settling > 0 && threads > 1) {
                double busy = settling - Seconds(times.waiting).count();
                std::printf("  caller %5.1f %% (%.3f s)", 100 * busy / s, busy);
            }
            std::printf("%s\n", same ? "" : "  DIFFERENT PICTURE");
        };
        if (!poster) row("sequential", 1, Route::reference);
        if (!poster && lanesTakePlane(derived)) row("lanes alone", 1, Route::lanes);
        for (unsigned threads : threadCounts) {
            std::string label = std::to_string(threads) + (threads == 1 ? " thread" : " threads");
            row(label.c_str(), threads, chosen);
        }
        if (reference && reference->failure)
            std::printf("  the scan ends in error %u\n", unsigned(reference->failure->code));
        std::printf("  pictures and carried state of all thread counts identical: %s\n", identical ? "yes" : "NO");
    }
    if (poster) return 0;

    std::printf("sequential path against a bare loop of the same arithmetic, 1, 2, 4, 2, 4\n");
    const DerivedPlane derived = planeOf({1, 2, 4, 2, 4});
    double bare = medianSeconds(runs, [&] { bareScan(derived); });
    double sequential = medianSeconds(runs, [&] { scanWith(derived, 1, Route::reference); });
    std::printf("  bare %.3f s, sequential with the program's polls and plots %.3f s: %+.1f %%\n", bare, sequential,
                100 * (sequential / bare - 1));
}
