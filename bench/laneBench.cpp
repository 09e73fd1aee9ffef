// The lanes alone on whole planes, one thread, once for each lane target
// this CPU runs among those built: the time a map step takes (a warm-up step
// or a sum step, over the points the lanes take), in nanoseconds and in
// cycles of a clock measured here, per lane and per vector of the target's
// width, and the share of points the lanes take, as fresh sums and as
// warm-up escapes. Not a test: `laneBench [RUNS]`; `laneBench RUNS
// FIRSTSTEP X1 X2 Y1 Y2` runs that plane alone. docs/laneFloor.md sets the
// figures against the floor.
#include <hwy/highway.h>
#include <hwy/targets.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "renderer/fastScan/private/pointLanes.h"
#include "renderer/scan/scan.h"

using namespace kalmeron;

namespace {

// The fastest of several runs: on a shared machine the others are the ones
// another process slowed, and the floor is what the fastest is set against.
template <class F>
double fastestSeconds(int runs, F&& f) {
    using Clock = std::chrono::steady_clock;
    double fastest = 1e300;
    for (int i = 0; i < runs; ++i) {
        auto start = Clock::now();
        f();
        fastest = std::min(fastest, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return fastest;
}

struct Tally {
    long points = 0, summed = 0, escaped = 0, warmupSteps = 0, sumSteps = 0;
};

constexpr int room = 256;
constexpr int piece = 64;

Tally scanInLanes(const DerivedPlane& plane) {
    struct {
        void poll() {}
    } quiet;
    auto firstStep = static_cast<int16_t>(std::lrint(plane.entries.firstStep));
    std::vector<SumStep> sumSteps(piece * room);
    Tally tally;
    for (int16_t row = 0; row <= screenSize::height; ++row) {
        Carried w{};
        w.row = row;
        setRowRate(plane, w, quiet);
        for (int first = 0; first <= screenSize::width; first += piece) {
            int count = std::min(piece, screenSize::width + 1 - first);
            float rates[piece], sums[piece];
            LaneOutcome outcomes[piece];
            int16_t colours[piece], escapeSteps[piece];
            uint16_t steps[piece], terms[piece];
            for (int i = 0; i < count; ++i) {
                w.column = static_cast<int16_t>(first + i);
                setColumnRate(plane, w, quiet);
                rates[i] = w.rate.values[1];
            }
            computeInLanes({w.rate.values[0], plane.orbitStart, plane.escapeLimit, firstStep, plane.stepLimit, count,
                            rates, true, room, sumSteps.data(), outcomes, sums, colours, escapeSteps, steps, terms});
            for (int i = 0; i < count; ++i) {
                ++tally.points;
                if (outcomes[i] == LaneOutcome::summed) {
                    ++tally.summed;
                    tally.warmupSteps += plane.stepLimit - firstStep + 1;
                    tally.sumSteps += plane.stepLimit - firstStep + 1;
                } else if (outcomes[i] == LaneOutcome::escaped) {
                    ++tally.escaped;
                    tally.warmupSteps += escapeSteps[i] - firstStep + 1;
                    tally.sumSteps += steps[i];
                }
            }
        }
    }
    return tally;
}

// The core's clock, from a chain of dependent integer additions (one cycle
// each on every x86-64 core of the last twenty years); 0 elsewhere.
double clockGigahertz() {
#if defined(__x86_64__)
    constexpr long rounds = 5'000'000;
    double seconds = fastestSeconds(41, [] {
        uint64_t x = 0;
        for (long i = 0; i < rounds; ++i) asm volatile("add $1,%0\n\tadd $1,%0\n\tadd $1,%0\n\tadd $1,%0" : "+r"(x));
    });
    return 4.0 * rounds / seconds / 1e9;
#else
    return 0;
#endif
}

// Doubles in a vector of the target: the lanes work in binary64.
int lanesOf(int64_t target) {
    switch (target) {
        case HWY_AVX3:
        case HWY_AVX3_DL:
#ifdef HWY_AVX3_ZEN4
        case HWY_AVX3_ZEN4:
#endif
            return 8;
        case HWY_AVX2:
            return 4;
        case HWY_SCALAR:
            return 1;
        default:
            return 2;  // the 128-bit targets
    }
}

}  // namespace

int main(int argc, char** argv) {
    int runs = argc > 1 ? std::atoi(argv[1]) : 7;
    const Entries planes[] = {
        {1, 2, 4, 2, 4}, {255, 2, 4, 2, 4}, {1, -3, 12, -3, 12}, {1, -4.5f, 40, -4.5f, 40}, {0, -3.5f, 4, -3.5f, 4}};
    std::vector<Entries> chosen(std::begin(planes), std::end(planes));
    if (argc == 7)  // one plane of one's own
        chosen = {{std::strtof(argv[2], nullptr), std::strtof(argv[3], nullptr), std::strtof(argv[4], nullptr),
                   std::strtof(argv[5], nullptr), std::strtof(argv[6], nullptr)}};
    double gigahertz = clockGigahertz();
    std::printf("lanes on one thread, fastest of %d runs; clock %.2f GHz (measured)\n", runs, gigahertz);
#if KALMERON_LANES_STATIC
    std::vector<int64_t> targets = {HWY_STATIC_TARGET};
#else
    std::vector<int64_t> targets = hwy::SupportedAndGeneratedTargets();
#endif
    for (int64_t target : targets) {
#if !KALMERON_LANES_STATIC
        hwy::SetSupportedTargetsForTest(target);
#endif
        const int lanes = lanesOf(target);
        std::printf("%s, %d lanes: ns/step, cycles/step a lane and a vector\n", hwy::TargetName(target), lanes);
        for (const Entries& p : chosen) {
            const DerivedPlane plane = planeOf(p);
            Tally tally;
            double seconds = fastestSeconds(runs, [&] { tally = scanInLanes(plane); });
            long steps = tally.warmupSteps + tally.sumSteps;
            double ns = seconds * 1e9 / static_cast<double>(steps);
            std::printf("  %g, %g, %g, %g, %g: %.3f s, %.1f M map steps/s (%.0f %% sum steps), %.2f ns, %.1f / %.0f "
                        "cycles; summed %.1f %%, escaped %.1f %%\n",
                        p.firstStep, p.x1, p.x2, p.y1, p.y2, seconds, steps / seconds / 1e6,
                        100.0 * tally.sumSteps / static_cast<double>(steps), ns, ns * gigahertz, ns * gigahertz * lanes,
                        100.0 * tally.summed / tally.points, 100.0 * tally.escaped / tally.points);
        }
    }
#if !KALMERON_LANES_STATIC
    hwy::SetSupportedTargetsForTest(0);
#endif
}
