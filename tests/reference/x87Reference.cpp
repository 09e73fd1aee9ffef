/*
 * Computes the numeric model step by step in long double and rounds to a single wherever the model
 * stores a value. scan() fills a State, walks the grid row by row and lets point() iterate one
 * point, which leaves its colour through plot(). A step that breaks a limit throws a Failure,
 * which scan() catches, so the result still holds the state reached. State carries over from one
 * point to the next, so the points must run in scan order. The public functions set the FPU
 * control word before they calculate.
 */
#include "tests/reference/x87Reference.h"

#include <cmath>

namespace kalmeron {

namespace x87 {
namespace {

using X = long double;
static_assert(sizeof(X) > 8, "the reference needs the x87 extended format");

struct Failure {
    uint16_t code;
};
constexpr uint16_t overflowError = 6, subscriptError = 9, divisionError = 11;

// 64-bit significands, round to nearest, every exception masked.
void setPrecision() {
    uint16_t control = 0x037F;
    asm volatile("fldcw %0" : : "m"(control));
}

Stored toStored(X value) {
    // With exceptions masked, a value past the largest single, such as 3.5e38, turns into an
    // infinity here instead of trapping; a NaN passes without the mark.
    float f = static_cast<float>(value);
    return {f, std::isinf(f)};
}

float store(X value) {
    Stored s = toStored(value);
    if (s.overflows) throw Failure{overflowError};
    return s.value;
}

long rounded(X value, long low, long high) {
    // Written as a negation so that a NaN fails too. Below 1e18 the value fits a long before
    // lrintl rounds it, ties going to the even number.
    if (!(std::fabs(value) < 1e18L)) throw Failure{overflowError};
    long r = std::lrintl(value);
    if (r < low || r > high) throw Failure{overflowError};
    return r;
}

int16_t add16(int16_t a, int b) {
    int s = a + b;
    if (s > 32767 || s < -32768) throw Failure{overflowError};
    return static_cast<int16_t>(s);
}

struct State {
    float firstStep, x1, x2, y1, y2, xMin, xMax, yMin, yMax, xStep, yStep;
    int16_t screenWidth, screenHeight, stepLimit;
    float escapeLimit, orbitStart;
    float rate[2];
    int16_t row, column;
    float orbit, term, exponentSum;
    int16_t step, phase, colour, warmupLimit, sumLimit;
    uint64_t mapSteps, logs;
    std::vector<int16_t>* colours;
    int scanColumns;

    float& rateAt(int16_t phase) {
        if (phase < 0 || phase > 1) throw Failure{subscriptError};
        return rate[phase];
    }
    void plot() { (*colours)[size_t(row) * scanColumns + column] = colour; }
    void mapStep() {
        ++mapSteps;
        // The remainder takes the sign of step: -1 % 2 is -1, which rateAt refuses, so an odd
        // negative start ends in a subscript error.
        phase = static_cast<int16_t>(step % 2);
        X r = rateAt(phase);
        orbit = store(r * X(orbit) * (X(1) - X(orbit)));
    }

    void point() {
        orbit = orbitStart;
        warmupLimit = stepLimit;
        step = static_cast<int16_t>(rounded(firstStep, -32768, 32767));
        bool escaped = false;
        for (; step <= warmupLimit;) {
            mapStep();
            if (std::fabs(X(orbit)) > X(escapeLimit)) {
                escaped = true;
                break;
            }
            step = add16(step, 1);
        }
        if (escaped) {
            colour = 1;
            orbit = orbitStart;
            plot();
            // sumLimit is not set on this path, so the loop below runs to the limit an earlier
            // point left, or to the zero of the fresh State.
            step = add16(step, 1);
        } else {
            exponentSum = 0;
            sumLimit = stepLimit;
            step = static_cast<int16_t>(rounded(firstStep, -32768, 32767));
        }
        for (; step <= sumLimit; step = add16(step, 1)) {
            mapStep();
            if (std::fabs(X(orbit)) > X(escapeLimit)) {
                colour = 1;
                orbit = orbitStart;
                plot();
                continue;
            }
            term = store(std::fabs((X(1) - X(2) * X(orbit)) * X(rateAt(phase))));
            // The logarithm of zero would be minus infinity, which store() refuses as an overflow.
            if (term == 0) term = 1e-10f;
            ++logs;
            exponentSum = store(std::log(X(term)) + X(exponentSum));
            if (X(exponentSum) > 0.0) {
                colour = 0;
            } else {
                // The quotient replaces the sum, and the next step adds its logarithm to that. A
                // sum of -128 gives -128 / 256 = -0.5, scaled 500, and the colour 500 % 255 + 1 =
                // 246.
                exponentSum = store(X(exponentSum) / X(stepLimit));
                long scaled = rounded(-X(exponentSum) * 1000.0, INT32_MIN, INT32_MAX);
                long c = scaled % 255 + 1;
                if (c > 32767 || c < -32768) throw Failure{overflowError};
                colour = static_cast<int16_t>(c);
            }
            plot();
        }
    }
};

}  // namespace

Stored orbit(float rate, float x) {
    setPrecision();
    return toStored(X(rate) * X(x) * (X(1) - X(x)));
}

Stored term(float x, float rate) {
    setPrecision();
    return toStored(std::fabs((X(1) - X(2) * X(x)) * X(rate)));
}

Stored logSum(float term, float sum) {
    setPrecision();
    return toStored(std::log(X(term)) + X(sum));
}

Stored rate(int16_t index, float step, float base) {
    setPrecision();
    return toStored(X(index) * X(step) + X(base));
}

Stored planeStep(float high, float low, int16_t divisor) {
    setPrecision();
    return toStored((X(high) - X(low)) / X(divisor));
}

Scan scan(float firstStep, float x1, float x2, float y1, float y2, int scale) {
    setPrecision();
    Scan out{};
    out.columns = 640 * scale + 1;
    out.rows = 480 * scale + 1;
    out.colours.assign(size_t(out.columns) * out.rows, -1);
    State s{};
    s.colours = &out.colours;
    s.scanColumns = out.columns;
    s.firstStep = firstStep;
    s.x1 = x1;
    s.x2 = x2;
    s.y1 = y1;
    s.y2 = y2;
    try {
        s.xMin = -x1;
        s.xMax = x2;
        s.yMin = -y1;
        s.yMax = y2;
        s.screenWidth = static_cast<int16_t>(640 * scale);
        s.screenHeight = static_cast<int16_t>(480 * scale);
        s.stepLimit = 256;
        s.escapeLimit = 1e16f;
        s.orbitStart = 0.5f;
        if (s.screenWidth == 0 || s.screenHeight == 0) throw Failure{divisionError};
        s.xStep = store((X(s.xMax) - X(s.xMin)) / X(s.screenWidth));
        s.yStep = store((X(s.yMax) - X(s.yMin)) / X(s.screenHeight));
        for (s.row = 0; s.row <= s.screenHeight; s.row = add16(s.row, 1)) {
            // rate[0] belongs to the row and rate[1] to the column; mapStep takes one or the other
            // by the parity of step.
            s.rate[0] = store(X(s.row) * X(s.yStep) + X(s.yMin));
            for (s.column = 0; s.column <= s.screenWidth; s.column = add16(s.column, 1)) {
                s.rate[1] = store(X(s.column) * X(s.xStep) + X(s.xMin));
                s.point();
            }
        }
    } catch (const Failure& failure) {
        out.error = failure.code;
    }
    // Copied after a failure too, so that the caller sees how far the scan came; a full scan
    // leaves row one past the last.
    out.xStep = s.xStep;
    out.yStep = s.yStep;
    out.exponentSum = s.exponentSum;
    out.sumLimit = s.sumLimit;
    out.row = s.row;
    out.column = s.column;
    out.mapSteps = s.mapSteps;
    out.logs = s.logs;
    return out;
}

}  // namespace x87

}  // namespace kalmeron
