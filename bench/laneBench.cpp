// The lanes alone on whole planes, one thread: map steps a second over the
// points they take, and the share of points they take, as fresh sums and
// as warm-up escapes. Not a test: `laneBench [RUNS]`; divide the cycles
// perf counts by the steps printed for cycles a step. `laneBench RUNS
// FIRSTSTEP X1 X2 Y1 Y2` runs that plane alone.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "bench/medianSeconds.h"
#include "renderer/fastScan/private/pointLanes.h"
#include "renderer/scan/scan.h"

using namespace kalmeron;

namespace {

struct Tally {
    long points = 0, summed = 0, escaped = 0, mapSteps = 0;
};

constexpr int room = 256;
constexpr int piece = 64;

Tally scanInLanes(const RendererState& plane) {
    struct {
        void poll() {}
    } quiet;
    auto firstStep = static_cast<int16_t>(std::lrint(plane.firstStep));
    std::vector<SumStep> sumSteps(piece * room);
    Tally tally;
    for (int16_t row = 0; row <= screenSize::height; ++row) {
        RendererState w = plane;
        w.row = row;
        setRowRate(w, quiet);
        for (int first = 0; first <= screenSize::width; first += piece) {
            int count = std::min(piece, screenSize::width + 1 - first);
            float rates[piece], sums[piece];
            LaneOutcome outcomes[piece];
            int16_t colours[piece], escapeSteps[piece];
            uint16_t steps[piece], terms[piece];
            for (int i = 0; i < count; ++i) {
                w.column = static_cast<int16_t>(first + i);
                setColumnRate(w, quiet);
                rates[i] = w.rate.values[1];
            }
            computeInLanes({w.rate.values[0], plane.orbitStart, plane.escapeLimit, firstStep, plane.stepLimit, count,
                            rates, true, room, sumSteps.data(), outcomes, sums, colours, escapeSteps, steps, terms});
            for (int i = 0; i < count; ++i) {
                ++tally.points;
                if (outcomes[i] == LaneOutcome::summed) {
                    ++tally.summed;
                    tally.mapSteps += 2L * (plane.stepLimit - firstStep + 1);
                } else if (outcomes[i] == LaneOutcome::escaped) {
                    ++tally.escaped;
                    tally.mapSteps += escapeSteps[i] - firstStep + 1 + steps[i];
                }
            }
        }
    }
    return tally;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = argc > 1 ? std::atoi(argv[1]) : 5;
    struct Plane {
        float firstStep, x1, x2, y1, y2;
    } planes[] = {{1, 2, 4, 2, 4}, {255, 2, 4, 2, 4}, {1, -3, 12, -3, 12}, {1, -4.5f, 40, -4.5f, 40}, {0, -3.5f, 4, -3.5f, 4}};
    std::vector<Plane> chosen(std::begin(planes), std::end(planes));
    if (argc == 7)  // one plane of one's own
        chosen = {{std::strtof(argv[2], nullptr), std::strtof(argv[3], nullptr), std::strtof(argv[4], nullptr),
                   std::strtof(argv[5], nullptr), std::strtof(argv[6], nullptr)}};
    std::printf("lanes on one thread, median of %d runs\n", runs);
    for (const Plane& p : chosen) {
        RendererState plane = planeOf(p.firstStep, p.x1, p.x2, p.y1, p.y2);
        Tally tally;
        double seconds = medianSeconds(runs, [&] { tally = scanInLanes(plane); });
        std::printf("%g, %g, %g, %g, %g: %.3f s, %.1f M map steps/s (%ld), summed %.1f %%, escaped %.1f %%\n",
                    p.firstStep, p.x1, p.x2, p.y1, p.y2, seconds, tally.mapSteps / seconds / 1e6, tally.mapSteps,
                    100.0 * tally.summed / tally.points, 100.0 * tally.escaped / tally.points);
    }
}
