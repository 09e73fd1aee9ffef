// The yardstick as a process of its own, for whole-process timings paired
// with `kalmeron-render --threads 1`: the x87 reference scan of five
// parameters on one thread, on the program's screen or, with --scale N, on
// one N times wider and higher (as kalmeron-render --scale N).
// `x87Yardstick [--scale N] FIRSTSTEP X1 X2 Y1 Y2`.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#if KALMERON_X87_REFERENCE
#include "tests/reference/x87Reference.h"

using namespace kalmeron;
#endif

int main(int argc, char** argv) {
#if KALMERON_X87_REFERENCE
    int scale = 1;
    if (argc == 8 && std::strcmp(argv[1], "--scale") == 0) {
        scale = std::atoi(argv[2]);
        argv += 2;
        argc -= 2;
    }
    if (argc != 6 || scale < 1 || scale > 32) {
        std::fprintf(stderr, "usage: x87Yardstick [--scale N] FIRSTSTEP X1 X2 Y1 Y2 (N from 1 to 32)\n");
        return 2;
    }
    float p[5];
    for (int i = 0; i < 5; ++i) p[i] = std::strtof(argv[i + 1], nullptr);
    x87::Scan s = x87::scan(p[0], p[1], p[2], p[3], p[4], scale);
    std::printf("%llu map steps, error %u\n", static_cast<unsigned long long>(s.mapSteps), unsigned(s.error));
    return 0;
#else
    (void)argc;
    (void)argv;
    std::fprintf(stderr, "x87Yardstick: only on x86-64\n");
    return 2;
#endif
}
