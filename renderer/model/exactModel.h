#pragma once
// The numeric model computed exactly: every operation rounded to a 64-bit
// significand, to nearest with ties to even, the logarithm included, then
// the store to a single. The fast binary64 steps fall back on these where
// they cannot prove their result.
//
// Each gives the stored single, or `overflows` when the store would exceed
// the largest single. Safe to call from any thread.
#include <cstdint>

namespace kalmeron {

namespace exactModel {

struct Stored {
    float value;
    bool overflows;
};

// (rate * x) * (1 - x)
Stored orbit(float rate, float x);
// |(1 - 2 * x) * rate|
Stored term(float x, float rate);
// ln(term) + sum; term is a positive finite single
Stored logSum(float term, float sum);
// index * step + base
Stored rate(int16_t index, float step, float base);
// (high - low) / divisor; divisor is not 0
Stored planeStep(float high, float low, int16_t divisor);
// value / divisor; divisor is not 0
Stored quotient(float value, int16_t divisor);

// How often each was called on this thread: the fast steps' fallback rates.
struct Calls {
    uint64_t orbit, term, logSum, rate, planeStep, quotient;
};
Calls callsOnThisThread();

}  // namespace exactModel

}  // namespace kalmeron
