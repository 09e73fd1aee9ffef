// kalmeron-render's scan against the yardstick, a straightforward x87 scan
// on one thread (x86-64 only), on six pictures: times, the ratio, and how
// often each fast step of the numeric model fell back on the exact path.
// Not a test: run it by hand, `modelBench [RUNS]`.
#include <algorithm>
#include <cstdio>
#include <string>

#include "app/render/renderPicture.h"
#include "bench/medianSeconds.h"
#include "console/colourAttribute.h"
#include "console/floatingPoint.h"
#include "platform/frameBuffer.h"
#include "platform/cores.h"
#include "renderer/model/exactModel.h"
#include "renderer/fastScan/parallelScan.h"
#if KALMERON_X87_REFERENCE
#include "tests/reference/x87Reference.h"
#endif

using namespace kalmeron;

namespace {

struct Plane {
    const char* name;
    Entries parameters;
};

#if KALMERON_X87_REFERENCE
// With no steps the rate is 0 instead of a division by zero; 5 in 2,000,000 steps give 2.5.
double perMillion(uint64_t count, uint64_t steps) { return steps ? 1e6 * double(count) / double(steps) : 0; }
#endif

}  // namespace

int main(int argc, char** argv) {
    // Comes before the scans, because the numeric model's error bounds rest on rounding to
    // nearest, ties to even.
    setUpFloatingPoint();
    // At least one run: medianSeconds reads the middle of its list of times, and an empty list has
    // none.
    int runs = argc > 1 ? std::max(1, std::stoi(argv[1])) : 3;
    unsigned cores = usableCores();
    const Plane planes[] = {
        {"1, 2, 4, 2, 4", {1, 2, 4, 2, 4}},
        {"255, 2, 4, 2, 4", {255, 2, 4, 2, 4}},
        {"1, -3, 12, -3, 12", {1, -3, 12, -3, 12}},
        {"1, -4.5, 40, -4.5, 40", {1, -4.5f, 40, -4.5f, 40}},
        {"0, -3.5, 4, -3.5, 4", {0, -3.5f, 4, -3.5f, 4}},
        {"0, 0, 0, 0, 0", {0, 0, 0, 0, 0}},
    };
    std::printf("median of %d runs; %u cores\n", runs, cores);
    for (const Plane& plane : planes) {
        const Entries& p = plane.parameters;
        std::printf("%s\n", plane.name);

        // The counts run on from one picture to the next, so this snapshot is subtracted from the
        // one taken after the timed runs.
        exactModel::Calls before = exactModel::callsOnThisThread();
        Picture picture;
        // Each run overwrites picture; the last one is what the yardstick is compared with.
        double one = medianSeconds(runs, [&] { picture = renderPicture(p, 1, nullptr); });
        // Read before the runs on all cores, so that those cannot add to the difference.
        exactModel::Calls calls = exactModel::callsOnThisThread();
        double all = medianSeconds(runs, [&] { renderPicture(p, cores, nullptr); });
        std::printf("  kalmeron-render  1 thread %7.3f s   %u threads %7.3f s\n", one, cores, all);

#if KALMERON_X87_REFERENCE
        x87::Scan reference;
        double yardstick = medianSeconds(runs, [&] { reference = x87::scan(p.firstStep, p.x1, p.x2, p.y1, p.y2); });
        bool same = true;
        for (int y = 0; y < frameHeight; ++y)
            for (int x = 0; x < frameWidth; ++x) {
                // The two arrays have different row lengths, scanColumns and frameWidth, so each
                // index needs its own stride.
                int16_t c = reference.colours[y * x87::scanColumns + x];
                // The test for a negative colour must come first: colourAttribute would turn -1
                // into 255 and then cap it at 15, where an unplotted pixel is 0.
                uint8_t shown = c < 0 ? 0 : colourAttribute(c);  // -1: never plotted
                same = same && shown == picture.attributes[y * frameWidth + x];
            }
        // Either both scans fail or neither does; which error it was is not compared.
        same = same && (reference.error != 0) == picture.failure.has_value();
        // A ratio above 1 means the yardstick was slower: 6 s against 2 s prints x3.00.
        std::printf("  x87 yardstick    1 thread %7.3f s   x%.2f on 1 thread, x%.2f on %u   same picture: %s\n",
                    yardstick, yardstick / one, yardstick / all, cores, same ? "yes" : "NO");
        // Each count went up once a run.
        auto rate = [&](uint64_t after, uint64_t before, uint64_t steps) {
            // The difference spans all runs but steps belongs to a single reference scan. With 3
            // runs, 600 more calls become 200, which is 200 per million against 1,000,000 steps.
            return perMillion((after - before) / static_cast<uint64_t>(runs), steps);
        };
        std::printf("  %llu map steps, %llu logarithms; exact path per million: orbit %.2f, term %.2f, log-sum %.2f"
                    " (of logarithms), rate %llu, plane step %llu in all\n",
                    static_cast<unsigned long long>(reference.mapSteps), static_cast<unsigned long long>(reference.logs),
                    rate(calls.orbit, before.orbit, reference.mapSteps), rate(calls.term, before.term, reference.logs),
                    rate(calls.logSum, before.logSum, reference.logs),
                    static_cast<unsigned long long>((calls.rate - before.rate) / runs),
                    static_cast<unsigned long long>((calls.planeStep - before.planeStep) / runs));
#else
        // Without the yardstick there are no step counts to divide by, so these are plain calls
        // per run.
        std::printf("  exact path: orbit %llu, term %llu, log-sum %llu, rate %llu calls a run\n",
                    static_cast<unsigned long long>((calls.orbit - before.orbit) / runs),
                    static_cast<unsigned long long>((calls.term - before.term) / runs),
                    static_cast<unsigned long long>((calls.logSum - before.logSum) / runs),
                    static_cast<unsigned long long>((calls.rate - before.rate) / runs));
#endif
    }
}
