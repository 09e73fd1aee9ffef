// The binary64 steps with their fallback, held bit for bit against MPFR
// (the exact path) and, on x86-64, against the x87: random operands of
// every magnitude and adversarial ones (ties, near-ties, subnormals, tiny
// orbits, cancellation, results near the overflow threshold).
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <random>
#include <thread>
#include <vector>

#include "renderer/model/exactModel.h"
#include "renderer/model/logSum.h"
#include "renderer/scan/scanState.h"
#include "renderer/scan/codePlaces.h"
#include "renderer/model/numericModel.h"
#if KALMERON_X87_REFERENCE
#include <mpfr.h>

#include "tests/reference/x87Reference.h"
#endif

using namespace kalmeron;

namespace {

constexpr int operandsPerStep = 1 << 20;

struct Result {
    uint32_t bits;
    bool overflows;
    bool operator==(const Result&) const = default;
};

Result fromModel(const std::function<float()>& step) {
    try {
        return {std::bit_cast<uint32_t>(step()), false};
    } catch (const RunTimeError& e) {
        EXPECT_EQ(e.code, errorNumber::overflow);
        return {0, true};
    }
}

template <class S>
Result fromStored(S s) {
    return s.overflows ? Result{0, true} : Result{std::bit_cast<uint32_t>(s.value), false};
}

// Operands drawn from a mix of generators, each a source of hard cases.
class Operands {
public:
    explicit Operands(uint64_t seed) : random_(seed) {}

    uint32_t below(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(random_); }
    float anySingle() {  // every finite single, both signs
        uint32_t bits;
        do bits = static_cast<uint32_t>(random_());
        while ((bits & 0x7F800000) == 0x7F800000);
        return std::bit_cast<float>(bits);
    }
    float uniform(float low, float high) { return std::uniform_real_distribution<float>(low, high)(random_); }
    float signedPower(int lowExponent, int highExponent) {
        float f = std::ldexp(1.0f, lowExponent + static_cast<int>(below(highExponent - lowExponent + 1)));
        return below(2) ? -f : f;
    }
    // A single of few significant bits: its products land on ties.
    float fewBits() {
        int e = static_cast<int>(below(60)) - 30;
        float f = std::ldexp(1.0f, e);
        for (int k = 0, n = static_cast<int>(below(3)); k < n; ++k) f += std::ldexp(1.0f, e - 1 - static_cast<int>(below(24)));
        return below(2) ? -f : f;
    }
    // Up to `most` singles away from f, across zero if need be.
    float ulpsFrom(float f, int most) {
        auto bits = std::bit_cast<uint32_t>(f);
        int64_t ordered = bits >> 31 ? -int64_t{bits & 0x7FFFFFFF} : int64_t{bits};
        ordered += static_cast<int>(below(2 * most + 1)) - most;
        uint32_t moved = ordered < 0 ? static_cast<uint32_t>(-ordered) | 0x80000000u : static_cast<uint32_t>(ordered);
        float g = std::bit_cast<float>(moved);
        return std::isfinite(g) ? g : f;
    }
    float subnormal() { return std::bit_cast<float>(1 + below(0x7FFFFF) + (below(2) << 31)); }

private:
    std::mt19937_64 random_;
};

// Checks one operand set: model against MPFR always, against the x87 where
// there is one.
void compare(const char* step, Result model, Result exact, [[maybe_unused]] Result x87, const std::string& operands) {
    ASSERT_EQ(model, exact) << step << " " << operands;
#if KALMERON_X87_REFERENCE
    ASSERT_EQ(model, x87) << step << " " << operands;
#endif
}

#if KALMERON_X87_REFERENCE
bool loglRoundsCorrectly(float term) {
    mpfr_t ln;
    mpfr_init2(ln, 64);
    mpfr_set_flt(ln, term, MPFR_RNDN);
    mpfr_log(ln, ln, MPFR_RNDN);
    bool same = mpfr_get_ld(ln, MPFR_RNDN) == std::log(static_cast<long double>(term));
    mpfr_clear(ln);
    return same;
}
#endif

std::string describe(float a, float b) {
    char text[96];
    std::snprintf(text, sizeof text, "(%a, %a)", static_cast<double>(a), static_cast<double>(b));
    return text;
}

TEST(NumericModel, OrbitStepMatchesTheExactPath) {
    Operands o(1);
    exactModel::Calls before = exactModel::callsOnThisThread();
    for (int i = 0; i < operandsPerStep; ++i) {
        float rate, x;
        switch (i % 8) {
        case 0: rate = o.anySingle(), x = o.anySingle(); break;
        case 1: rate = o.uniform(-4, 4), x = o.uniform(-1, 2); break;
        case 2: rate = o.fewBits(), x = o.signedPower(-40, 5); break;       // exact ties of r * 2^-k * (1 - 2^-k)
        case 3: rate = o.uniform(-8, 8), x = o.ulpsFrom(1.0f, 64); break;    // 1 - x tiny, or exactly 0
        case 4: rate = o.anySingle(), x = o.subnormal(); break;               // tiny orbits
        case 5: rate = o.fewBits(), x = o.fewBits(); break;
        case 6: {                                                             // near the overflow threshold
            x = o.uniform(1e12f, 1e13f);
            double product = double(x) * (1.0 - double(x));
            rate = static_cast<float>(overflowThreshold / product * (1 + (o.uniform(-1, 1) * 0x1p-22)));
            break;
        }
        default: rate = o.uniform(-1e3f, 1e3f), x = o.uniform(-1e12f, 1e12f); break;
        }
        Result model = fromModel([&] { return orbitStep(rate, x, CodePlace::sumOrbit); });
        Result exact = fromStored(exactModel::orbit(rate, x));
#if KALMERON_X87_REFERENCE
        Result x87 = fromStored(x87::orbit(rate, x));
#else
        Result x87 = exact;
#endif
        compare("orbit", model, exact, x87, describe(rate, x));
    }
    RecordProperty("fallbacks", static_cast<int>(exactModel::callsOnThisThread().orbit - before.orbit));
}

TEST(NumericModel, TermMatchesTheExactPath) {
    Operands o(2);
    exactModel::Calls before = exactModel::callsOnThisThread();
    for (int i = 0; i < operandsPerStep; ++i) {
        float x, rate;
        switch (i % 7) {
        case 0: x = o.anySingle(), rate = o.anySingle(); break;
        case 1: x = o.uniform(-1, 2), rate = o.uniform(-4, 4); break;
        case 2: x = o.ulpsFrom(0.5f, 64), rate = o.fewBits(); break;      // 1 - 2x cancels, or is exactly 0
        case 3: x = o.signedPower(-40, 3), rate = o.fewBits(); break;     // ties
        case 4: x = o.subnormal(), rate = o.anySingle(); break;
        case 5: {                                                          // near the overflow threshold
            x = o.uniform(1e18f, 1e19f);
            rate = static_cast<float>(overflowThreshold / (2.0 * x) * (1 + (o.uniform(-1, 1) * 0x1p-22)));
            break;
        }
        default: x = o.fewBits(), rate = o.fewBits(); break;
        }
        Result model = fromModel([&] { return termOf(x, rate, CodePlace::sumTerm); });
        Result exact = fromStored(exactModel::term(x, rate));
#if KALMERON_X87_REFERENCE
        Result x87 = fromStored(x87::term(x, rate));
#else
        Result x87 = exact;
#endif
        compare("term", model, exact, x87, describe(x, rate));
    }
    RecordProperty("fallbacks", static_cast<int>(exactModel::callsOnThisThread().term - before.term));
}

// Random operands come within the margin of a midpoint once in 2^25 or so:
// search for such results, cheaply in binary64, and hold each against the
// exact path. These are the cases that a margin too small would get wrong.
// The rule itself: whenever it keeps t, every value within the margin
// rounds to the same single. Values around midpoints of normal and
// subnormal singles, the zero band and the overflow threshold, with
// margins of a few units; the margin's ends are exact in binary64 here.
TEST(NumericModel, TheDecisionRuleIsSound) {
    auto ulpOf = [](double t) { return std::nextafter(std::fabs(t), INFINITY) - std::fabs(t); };
    std::vector<double> midpoints;
    for (float f : {1.0f, 1.5f, 3.0f, 0x1.fffffep0f, 1e-30f, 1.17549435e-38f, 0x1p-149f, 0x1p-140f, 3.4028233e38f,
                    0x1.fffffcp127f, 0.0f}) {
        midpoints.push_back((double(f) + double(std::nextafter(f, INFINITY))) / 2);
        midpoints.push_back(-midpoints.back());
    }
    midpoints.push_back(overflowThreshold);
    int kept = 0;
    for (double midpoint : midpoints)
        for (int offset = -40; offset <= 40; ++offset) {
            double ulp = ulpOf(midpoint);
            double t = midpoint + offset * ulp;
            for (int units : {0, 1, 2, 3, 4, 5, 8}) {
                double m = units * ulpOf(t);
                SCOPED_TRACE(testing::Message() << std::hexfloat << "t " << t << " m " << m);
                SingleDecision d = roundToSingleAnywhere(t, m);
                if (d.how == Rounding::same) {
                    ++kept;
                    EXPECT_EQ(static_cast<float>(t - m), d.value);
                    EXPECT_EQ(static_cast<float>(t + m), d.value);
                }
                if (d.how == Rounding::overflows) {
                    EXPECT_GE(std::fabs(t) - m, overflowThreshold);
                }
            }
            // The quick test for 2^-51 |t| answers for 4 units either way.
            if (quickRoundingHoldsWithin2ToMinus51(t)) {
                double m = 4 * ulpOf(t);
                EXPECT_EQ(static_cast<float>(t - m), static_cast<float>(t));
                EXPECT_EQ(static_cast<float>(t + m), static_cast<float>(t));
            }
        }
    EXPECT_GT(kept, 1000);  // and it does keep most of them
}

TEST(NumericModel, NearTiesFoundBySearch) {
    Operands o(6);
    auto nearAMidpoint = [](double t) {
        auto bits = std::bit_cast<uint64_t>(t);
        uint64_t biasedExponent = (bits >> 52) & 0x7FF;
        int64_t fromMidpoint = static_cast<int64_t>(bits & 0x1FFFFFFF) - 0x10000000;
        return biasedExponent > 1023 - 126 && biasedExponent < 1023 + 127 && std::abs(fromMidpoint) <= 16;
    };
    int orbits = 0, terms = 0;
    for (int i = 0; i < (1 << 26); ++i) {
        float rate = o.uniform(-4, 4), x = o.uniform(-0.5f, 1.5f);
        if (nearAMidpoint((double(rate) * double(x)) * (1.0 - double(x)))) {
            ++orbits;
            Result model = fromModel([&] { return orbitStep(rate, x, CodePlace::sumOrbit); });
            ASSERT_EQ(model, fromStored(exactModel::orbit(rate, x))) << describe(rate, x);
#if KALMERON_X87_REFERENCE
            ASSERT_EQ(model, fromStored(x87::orbit(rate, x))) << describe(rate, x);
#endif
        }
        if (nearAMidpoint(std::fabs((1.0 - 2.0 * double(x)) * double(rate)))) {
            ++terms;
            Result model = fromModel([&] { return termOf(x, rate, CodePlace::sumTerm); });
            ASSERT_EQ(model, fromStored(exactModel::term(x, rate))) << describe(x, rate);
#if KALMERON_X87_REFERENCE
            ASSERT_EQ(model, fromStored(x87::term(x, rate))) << describe(x, rate);
#endif
        }
    }
    EXPECT_GT(orbits, 0);
    EXPECT_GT(terms, 0);
    RecordProperty("orbits", orbits);
    RecordProperty("terms", terms);
}

TEST(NumericModel, LogSumMatchesTheExactPath) {
    Operands o(3);
    exactModel::Calls before = exactModel::callsOnThisThread();
    for (int i = 0; i < operandsPerStep; ++i) {
        float term = std::fabs(o.anySingle());
        if (term == 0) term = termFloor;
        float sum;
        switch (i % 8) {
        case 0: sum = o.uniform(-0.41f, 0); break;  // after the division
        case 1: sum = o.uniform(0, 1e4f); break;    // a positive sum carried on
        case 2: sum = 0; break;
        case 3: term = termFloor, sum = o.uniform(-0.41f, 40); break;
        case 4: term = o.ulpsFrom(1.0f, 1000), sum = o.uniform(-0.41f, 0); break;  // ln tiny, or exactly 0
        case 5:                                                                     // nearly cancels
            sum = o.ulpsFrom(static_cast<float>(-std::log(double(term))), 2);
            break;
        case 6: sum = o.subnormal(); break;
        default: sum = o.anySingle(); break;
        }
        Result model = fromModel([&] { return logSum(termLog(term), sum, CodePlace::sumLog); });
        Result exact = fromStored(exactModel::logSum(term, sum));
#if KALMERON_X87_REFERENCE
        Result x87 = fromStored(x87::logSum(term, sum));
        if (x87 != exact && !loglRoundsCorrectly(term)) x87 = exact;  // the x87 is wrong there: see below
#else
        Result x87 = exact;
#endif
        compare("logSum", model, exact, x87, describe(term, sum));
    }
    RecordProperty("fallbacks", static_cast<int>(exactModel::callsOnThisThread().logSum - before.logSum));
}

#if KALMERON_X87_REFERENCE
// glibc's logl is 1 ulp off in places; where the sum nearly cancels the
// logarithm, that ulp shows in the single. Such cases, found by the test
// above: the model follows the correctly rounded logarithm.
TEST(NumericModel, WhereTheX87LogarithmIsOneUlpOff) {
    struct Case {
        float term, sum, model, x87;
    } cases[] = {
        {0x1.37cc5ap+34f, -0x1.7c3a16p+4f, 0x1.fcf612p-20f, 0x1.fcf614p-20f},
        {0x1.ef2d74p-39f, 0x1.a5f7dp+4f, 0x1.0af258p-38f, 0x1.0af25p-38f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.term, c.sum));
        EXPECT_FALSE(loglRoundsCorrectly(c.term));
        EXPECT_EQ(logSum(termLog(c.term), c.sum, CodePlace::sumLog), c.model);
        EXPECT_EQ(exactModel::logSum(c.term, c.sum).value, c.model);
        EXPECT_EQ(x87::logSum(c.term, c.sum).value, c.x87);
    }
}
#endif

TEST(NumericModel, RateAndStepMatchTheExactPath) {
    Operands o(4);
    for (int i = 0; i < operandsPerStep; ++i) {
        auto index = static_cast<int16_t>(o.below(641));
        if (i % 16 == 0) index = static_cast<int16_t>(o.below(65536) - 32768);
        float step, base;
        switch (i % 4) {
        case 0: step = o.anySingle(), base = o.anySingle(); break;
        case 1: step = o.uniform(-0.1f, 0.1f), base = o.uniform(-40, 40); break;
        case 2:  // cancels to a few ulps, or to exactly 0
            step = o.fewBits();
            base = o.ulpsFrom(static_cast<float>(-double(index) * step), 3);
            break;
        default: step = o.subnormal(), base = o.subnormal(); break;
        }
        Result model = fromModel([&] { return rateAt(index, step, base, CodePlace::columnRate); });
        Result exact = fromStored(exactModel::rate(index, step, base));
#if KALMERON_X87_REFERENCE
        Result x87 = fromStored(x87::rate(index, step, base));
#else
        Result x87 = exact;
#endif
        compare("rate", model, exact, x87, describe(step, base) + " index " + std::to_string(index));

    }
}

// The plane's steps: edges of every magnitude, edges a few ulps apart, and
// edges of few bits (quotients on ties), by the screen's sides at every
// scale and by any divisor.
TEST(NumericModel, PlaneStepMatchesTheExactPath) {
    Operands o(6);
    for (int i = 0; i < operandsPerStep / 4; ++i) {
        auto divisor = static_cast<int16_t>(i % 4 == 0 ? (i % 8 ? 640 : 480) * (1 + o.below(32)) : 1 + o.below(32767));
        float high, low;
        switch (i % 5) {
        case 0: high = o.anySingle(), low = o.anySingle(); break;
        case 1: high = o.uniform(-40, 40), low = o.uniform(-40, 40); break;
        case 2: high = o.anySingle(), low = o.ulpsFrom(high, 4); break;
        case 3: high = o.fewBits(), low = o.fewBits(); break;
        default: high = o.subnormal(), low = i % 2 ? o.subnormal() : o.anySingle(); break;
        }
        Result model = fromModel([&] { return planeStep(high, low, divisor, CodePlace::xStep); });
#if KALMERON_X87_REFERENCE
        Result x87 = fromStored(x87::planeStep(high, low, divisor));
#else
        Result x87 = model;
#endif
        compare("plane step", model, fromStored(exactModel::planeStep(high, low, divisor)), x87,
                describe(high, low) + " / " + std::to_string(divisor));
    }
}

TEST(NumericModel, DivisionByAnyDivisor) {
    Operands o(5);
    for (int i = 0; i < operandsPerStep / 4; ++i) {
        float value = i % 2 ? o.anySingle() : o.subnormal();
        auto divisor = static_cast<int16_t>(i % 3 == 0 ? 256 : static_cast<int>(o.below(65535)) - 32767);
        if (divisor == 0) continue;
        Result model = fromModel([&] { return divideSingle(value, divisor, CodePlace::sumDivision); });
        ASSERT_EQ(model, fromStored(exactModel::quotient(value, divisor))) << describe(value, 0) << " / " << divisor;
    }
    EXPECT_THROW(divideSingle(1.0f, 0, CodePlace::sumDivision), RunTimeError);
}

// The sum's divide by the step limit, a multiply in single precision, is
// the exact quotient rounded once, as the extended divide and store give
// it: for every single, subnormal results and infinities included.
TEST(NumericModel, DividingBy256IsTheExactQuotientRoundedOnceForEverySingle) {
    // Unknown to the compiler, which would otherwise narrow the binary64
    // product below to the very single multiply it is held against.
    volatile double scaleSource = 0x1p-8;
    const double scale = scaleSource;
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::vector<uint64_t> wrong(threads);
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            uint64_t from = (uint64_t{1} << 32) * t / threads, to = (uint64_t{1} << 32) * (t + 1) / threads;
            for (uint64_t bits = from; bits < to; ++bits) {
                auto value = std::bit_cast<float>(static_cast<uint32_t>(bits));
                float divided = divideSingle(value, 256, CodePlace::sumDivision);
                float once = static_cast<float>(double(value) * scale);  // the product is exact in binary64
                wrong[t] += std::bit_cast<uint32_t>(divided) != std::bit_cast<uint32_t>(once) &&
                            !(std::isnan(value) && std::isnan(divided));
            }
        });
    for (std::thread& w : workers) w.join();
    uint64_t total = 0;
    for (uint64_t w : wrong) total += w;
    EXPECT_EQ(total, 0u);
}

// Exact ties and the edges of the single's range, where only the rule's
// strictness and the exact path give the right single.
TEST(NumericModel, TiesAndEdges) {
    struct Case {
        const char* name;
        std::function<float()> step;
        float expected;  // NAN: overflows
    } cases[] = {
        // 2^-25 (1 - 2^-25) = (2^25 - 1) 2^-50: a tie, to even, upward.
        {"orbit on a tie", [] { return orbitStep(1, 0x1p-25f, CodePlace::sumOrbit); }, 0x1p-25f},
        {"orbit exactly zero at x = 1", [] { return orbitStep(3, 1, CodePlace::sumOrbit); }, 0.0f},
        {"orbit of a negative rate at x = 1 is -0", [] { return orbitStep(-3, 1, CodePlace::sumOrbit); }, -0.0f},
        {"smallest subnormal orbit", [] { return orbitStep(0x1p-75f, 0x1p-74f, CodePlace::sumOrbit); }, 0x1p-149f},
        {"half the smallest subnormal: a tie to 0", [] { return orbitStep(0x1p-75f, 0x1p-75f, CodePlace::sumOrbit); }, 0.0f},
        {"orbit past the largest single", [] { return orbitStep(-4e12f, 1e13f, CodePlace::sumOrbit); }, NAN},
        {"term of 0.5 is exactly 0", [] { return termOf(0.5f, 7, CodePlace::sumTerm); }, 0.0f},
        {"term overflows", [] { return termOf(1e19f, 1e20f, CodePlace::sumTerm); }, NAN},
        {"log of 1 adds nothing", [] { return logSum(termLog(1), -0.25f, CodePlace::sumLog); }, -0.25f},
        {"ln(1e-10) alone", [] { return logSum(termLog(termFloor), 0, CodePlace::sumLog); }, -0x1.7069e2p+4f},
        {"rate cancels to +0", [] { return rateAt(3, 0.5f, -1.5f, CodePlace::columnRate); }, 0.0f},
        {"rate of -0 step and -0 base", [] { return rateAt(0, -0.0f, -0.0f, CodePlace::columnRate); }, -0.0f},
        {"rate overflows", [] { return rateAt(640, 3e38f, 3e38f, CodePlace::columnRate); }, NAN},
        {"plane step", [] { return planeStep(4, -2, 640, CodePlace::xStep); }, 6.0f / 640},
        {"plane step overflows", [] { return planeStep(3.4e38f, -3.4e38f, 1, CodePlace::xStep); }, NAN},
        {"a divided sum", [] { return divideSingle(-0x1.7069e2p+4f, 256, CodePlace::sumDivision); }, -0x1.7069e2p-4f},
        {"a sum divided into the subnormals, on a tie", [] { return divideSingle(0x3p-142f, 256, CodePlace::sumDivision); }, 0x1p-148f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Result got = fromModel(c.step);
        if (std::isnan(c.expected))
            EXPECT_TRUE(got.overflows);
        else
            EXPECT_EQ(got, (Result{std::bit_cast<uint32_t>(c.expected), false}));
    }
}

TEST(NumericModel, ConversionsRoundToEvenAndCheckTheirRange) {
    struct Case {
        double value;
        int32_t expected;
        bool overflowsInteger, overflowsLong;
    } cases[] = {
        {2.5, 2, false, false},         {3.5, 4, false, false},         {-0.5, 0, false, false},
        {-1.5, -2, false, false},       {32767.49, 32767, false, false}, {32767.5, 32768, true, false},
        {-32768.5, -32768, false, false}, {-32768.51, -32769, true, false}, {2147483647.5, 0, true, true},
        {-2147483648.5, INT32_MIN, true, false}, {1e300, 0, true, true},   {NAN, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        if (c.overflowsInteger)
            EXPECT_THROW(toInteger(c.value, CodePlace::warmupFirstStep), RunTimeError);
        else
            EXPECT_EQ(toInteger(c.value, CodePlace::warmupFirstStep), c.expected);
        if (c.overflowsLong)
            EXPECT_THROW(toLong(c.value, CodePlace::scaledSum), RunTimeError);
        else
            EXPECT_EQ(toLong(c.value, CodePlace::scaledSum), c.expected);
    }
}

}  // namespace
