#pragma once
// An independent, straightforward reference for the numeric model on the
// x87: every operation in 80-bit extended with 64-bit significands, glibc's
// logl for the logarithm, the store to single by the FPU. Written from the
// rules of the scan and the point, sharing no code with the renderer, so
// that the two can be held against each other. x86-64 only; the yardstick
// of the benchmarks too.
#include <cstdint>
#include <vector>

namespace kalmeron {

namespace x87 {

struct Stored {
    float value;
    bool overflows;
};

// The model's steps, one at a time.
Stored orbit(float rate, float x);
Stored term(float x, float rate);
Stored logSum(float term, float sum);
Stored rate(int16_t index, float step, float base);
Stored planeStep(float high, float low, int16_t divisor);

// The scan of the program's own screen; a screen `scale` times wider and
// higher has 640 * scale + 1 columns and 480 * scale + 1 rows.
constexpr int scanColumns = 641, scanRows = 481;

struct Scan {
    int columns, rows;
    std::vector<int16_t> colours;  // the last colour of every point, row by row, -1 for none
    float xStep, yStep, exponentSum;
    int16_t sumLimit, row, column;
    uint16_t error;  // 0: the scan ran to its end
    uint64_t mapSteps, logs;
};

// The whole scan for five parameters, from a zero start, on a screen of
// 640 * scale by 480 * scale (scale from 1 to 32).
Scan scan(float firstStep, float x1, float x2, float y1, float y2, int scale = 1);

}  // namespace x87

}  // namespace kalmeron
