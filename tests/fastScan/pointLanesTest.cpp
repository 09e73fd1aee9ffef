// The lanes against the scalar code, once for each lane target built and
// present (Highway's test harness): each lane rule against its scalar twin,
// and whole rows of points. A point the lanes take must be one that never
// fails, and must end as the scalar point does, bit for bit: a fresh sum
// with its sum and last colour, or a warm-up escape with its escape step
// and, where its sum steps are kept, every kept step's logarithm, term, sum
// and place, its count of steps and its last colour.
//
// Compiled once for each target, as the lanes are: the rules' tests run
// that target's copy of the rules.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "pointLanesTest.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>
// Before the lanes' rules, as in the lanes.
#include "renderer/fastScan/private/wasmDoubles-inl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <vector>

#include "failure/runTimeError.h"
#include "renderer/fastScan/private/pointLanes.h"
#include "renderer/model/logSum-inl.h"
#include "renderer/model/numericModel-inl.h"
#include "renderer/model/singleLog-inl.h"
#include "renderer/model/singleRounding-inl.h"
#include "renderer/scan/iteratePoint-inl.h"
#include "renderer/scan/scan.h"
#include "everyLaneTarget.h"

HWY_BEFORE_NAMESPACE();
namespace kalmeron {
namespace HWY_NAMESPACE {

// `rule` over every value, a vector at a time (the last filled up with the
// last value); its lanes out as binary64, a mask's as 1 and 0.
template <class Value, class Rule>
std::vector<double> inLanes(const std::vector<Value>& values, Rule rule) {
    D d;
    const size_t n = hn::Lanes(d);
    HWY_ALIGN double in[HWY_MAX_BYTES / sizeof(double)], out[HWY_MAX_BYTES / sizeof(double)];
    std::vector<double> results(values.size());
    for (size_t first = 0; first < values.size(); first += n) {
        for (size_t i = 0; i < n; ++i) in[i] = double(values[std::min(first + i, values.size() - 1)]);
        hn::Store(rule(d, hn::Load(d, in)), d, out);
        for (size_t i = 0; i < n && first + i < values.size(); ++i) results[first + i] = out[i];
    }
    return results;
}

HWY_INLINE V asOnes(D d, M mask) { return hn::IfThenElseZero(mask, hn::Set(d, 1.0)); }

// The lanes' logarithm gives singleLog::ln's bits: every table entry and
// both ends of the exponent range, a single in every 997 of the positive ones.
void LogarithmIsTheScalarOne() {
    std::vector<float> values;
    for (uint32_t bits = 1; bits < 0x7F800000; bits += 997) values.push_back(std::bit_cast<float>(bits));
    for (float edge : {std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::min(),
                       std::numeric_limits<float>::max(), 1.0f, termFloor})
        values.push_back(edge);
    std::vector<double> logs = inLanes(values, [](D d, V x) { return logOf(d, x); });
    size_t differing = 0, first = values.size();
    for (size_t i = 0; i < values.size(); ++i)
        if (std::bit_cast<uint64_t>(logs[i]) != std::bit_cast<uint64_t>(singleLog::ln(values[i]))) {
            ++differing;
            first = std::min(first, i);
        }
    EXPECT_EQ(differing, 0u) << "first at " << (first < values.size() ? values[first] : 0.0f);
}

// Binary64 values about to be stored: every binade a single has and some
// past it, each with low bits spread over the dropped part and crowded
// about its midpoint; zeros, infinities, a NaN, subnormal singles.
std::vector<double> storedValues() {
    std::mt19937_64 random(7);
    std::vector<double> values = {0.0, -0.0, 0x1p-149, 0x1p-150, -0x1.8p-149, 0x1p-126, 0x1.fffffep127, 0x1p128,
                                  std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
    for (int exponent = 1023 - 160; exponent <= 1023 + 140; ++exponent)
        for (int k = 0; k < 24; ++k) {
            uint64_t low = k < 12 ? random() & droppedMask : droppedMidpoint + (k - 18);
            uint64_t high = random() & ~droppedMask & ((uint64_t{1} << 52) - 1);
            uint64_t sign = uint64_t(k % 2) << 63;
            values.push_back(std::bit_cast<double>(sign | uint64_t(exponent) << 52 | high | low));
        }
    return values;
}

// The quick rounding tests decide as their scalar twins do, value for value.
void QuickRoundingIsTheScalarOne() {
    std::vector<double> values = storedValues();
    std::vector<double> quick = inLanes(values, [](D d, V t) { return asOnes(d, quickRounding(d, t)); });
    std::vector<double> orZero = inLanes(values, [](D d, V t) { return asOnes(d, quickOrZero(d, t)); });
    std::vector<double> tiny =
        inLanes(values, [](D d, V t) { return asOnes(d, tinyRoundingHolds(d, t, stored(d, t))); });
    for (size_t i = 0; i < values.size(); ++i) {
        double t = values[i];
        bool scalar = quickRoundingHoldsWithin2ToMinus51(t);
        EXPECT_EQ(quick[i] != 0, scalar) << std::hexfloat << t;
        EXPECT_EQ(orZero[i] != 0, scalar || t == 0) << std::hexfloat << t;
        bool tinyScalar = std::fabs(t) < 0x1p-126 &&
                          roundToSingleAnywhere(t, twoRoundings * std::fabs(t)).how == Rounding::same;
        EXPECT_EQ(tiny[i] != 0, tinyScalar) << std::hexfloat << t;
    }
}

// The log-sum test as quickLogSumRoundingHolds: sums of every stored kind,
// with logarithms from far smaller to far larger than the sum.
void QuickLogSumIsTheScalarOne() {
    std::vector<double> sums = storedValues();
    for (double scale : {0.0, 0x1p-30, 0x1p-5, 1.0, 0x1p4, 0x1p21, 0x1p25}) {
        std::vector<double> logs(sums.size());
        for (size_t i = 0; i < sums.size(); ++i) logs[i] = sums[i] * scale * (i % 3 == 0 ? -1 : 1);
        D d;
        const size_t n = hn::Lanes(d);
        HWY_ALIGN double l[HWY_MAX_BYTES / sizeof(double)], s[HWY_MAX_BYTES / sizeof(double)];
        HWY_ALIGN double out[HWY_MAX_BYTES / sizeof(double)];
        for (size_t first = 0; first < sums.size(); first += n) {
            for (size_t i = 0; i < n; ++i) {
                l[i] = logs[std::min(first + i, sums.size() - 1)];
                s[i] = sums[std::min(first + i, sums.size() - 1)];
            }
            hn::Store(asOnes(d, quickLogSum(d, hn::Load(d, l), hn::Load(d, s))), d, out);
            for (size_t i = 0; i < n && first + i < sums.size(); ++i)
                EXPECT_EQ(out[i] != 0, quickLogSumRoundingHolds(l[i], s[i])) << std::hexfloat << l[i] << " " << s[i];
        }
    }
}

// The steps' tests of exactness decide as orbitStep's and termOf's do
// (numericModel.h), pair for pair: rates and orbits of few bits, whose
// products are exact and often ties, next to full singles, orbits about
// 2^-65 (where 1 - x is 1 in both formats), zeros, and the singles' ends.
void ExactnessIsTheScalarOne() {
    std::mt19937 random(5);
    auto fewBits = [&](int bits, int exponent) {
        return std::ldexp(float(random() >> (32 - bits) | 1u << (bits - 1)), exponent - bits + 1);
    };
    std::vector<float> rates = {0, 2, 2.5f, 3, 3.75f, 4, -2, 3.0000002f, 2.718f, 1e-38f, 3.4028235e38f};
    std::vector<float> orbits = {0.5f, 0.25f, 0.75f, 1, 0, -0.5f, -0.0f, 0x1p-60f, 0x1p-65f, 0x1.8p-66f, 0x1.000002p-65f,
                                 0x1p-70f, 0x1p-149f, 0.1f, 0.3333f, 1.5f, -1.75f, 0x1.fffffep127f};
    for (int k = 0; k < 60; ++k) {
        rates.push_back(k % 3 ? fewBits(1 + k % 12, 1) : std::bit_cast<float>(uint32_t(0x40000000u | (random() & 0x7FFFFF))));
        orbits.push_back(k % 3 ? fewBits(1 + k % 14, -int(k % 5)) * (k % 2 ? 1.0f : -1.0f)
                               : std::bit_cast<float>(uint32_t(0x3E000000u | (random() & 0xFFFFFF))));
    }
    D d;
    const size_t n = hn::Lanes(d);
    HWY_ALIGN double rate[HWY_MAX_BYTES / sizeof(double)], x[HWY_MAX_BYTES / sizeof(double)];
    HWY_ALIGN double orbit[HWY_MAX_BYTES / sizeof(double)], term[HWY_MAX_BYTES / sizeof(double)];
    for (float r : rates)
        for (size_t first = 0; first < orbits.size(); first += n) {
            for (size_t i = 0; i < n; ++i) {
                rate[i] = r;
                x[i] = orbits[std::min(first + i, orbits.size() - 1)];
            }
            V rv = hn::Load(d, rate), xv = hn::Load(d, x);
            hn::Store(asOnes(d, orbitIsExact(d, rv, xv)), d, orbit);
            hn::Store(asOnes(d, termIsExact(d, xv, rv)), d, term);
            for (size_t i = 0; i < n && first + i < orbits.size(); ++i) {
                double product = rate[i] * x[i], difference = 1.0 - x[i];
                bool orbitExact = oneMinusIsExactOrOne(x[i], difference) &&
                                  productIsExact(product, difference, product * difference);
                double termDifference = 1.0 - 2.0 * x[i];
                bool termExact = oneMinusIsExactOrOne(2.0 * x[i], termDifference) &&
                                 productIsExact(termDifference, rate[i], termDifference * rate[i]);
                EXPECT_EQ(orbit[i] != 0, orbitExact) << std::hexfloat << rate[i] << " " << x[i];
                EXPECT_EQ(term[i] != 0, termExact) << std::hexfloat << rate[i] << " " << x[i];
            }
        }
}

// The colour rule as applyColourRule gives it, over its range from the
// lanes' bound up to 0: ties of the rounding (sums of odd sixteenths),
// both zeros, the bound itself.
void ColourRuleIsTheScalarOne() {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> spread(float(colourRuleSumBound), 0.0f);
    std::vector<float> sums = {0.0f, -0.0f, -1e-30f, -0.0625f, -0.1875f, -2.5625f, -0.255f, -1.0f,
                               float(colourRuleSumBound), -1999999.875f};
    for (int k = 0; k < 4000; ++k) sums.push_back(k % 2 ? spread(random) : spread(random) * 1e-3f);
    std::vector<double> colours = inLanes(sums, [](D d, V sum) { return colourOfSum(d, sum); });
    for (size_t i = 0; i < sums.size(); ++i) {
        PointState point{};
        applyColourRule(point, sums[i]);
        EXPECT_EQ(colours[i], double(point.colour)) << sums[i];
    }
}

// The binary64 operations of the lanes, one row each, over every value of
// `a` (with the value of `b` beside it, for two operands) a vector at a
// time: the results' bits, a mask's as all ones or zeros, a single's in
// the low 32 bits. Compared target against target below.
struct OperationRow {
    const char* name;
    enum Kind { binary64, single, mask, integer } kind;
    std::vector<uint64_t> bits;
};

template <class Operation>
std::vector<uint64_t> resultsOf(const std::vector<double>& a, const std::vector<double>& b, Operation operation) {
    D d;
    DU du;
    const size_t n = hn::Lanes(d);
    HWY_ALIGN double x[HWY_MAX_BYTES / sizeof(double)], y[HWY_MAX_BYTES / sizeof(double)];
    HWY_ALIGN uint64_t out[HWY_MAX_BYTES / sizeof(double)];
    std::vector<uint64_t> bits(a.size());
    for (size_t first = 0; first < a.size(); first += n) {
        for (size_t i = 0; i < n; ++i) {
            x[i] = a[std::min(first + i, a.size() - 1)];
            y[i] = b[std::min(first + i, a.size() - 1)];
        }
        hn::Store(hn::BitCast(du, operation(d, hn::Load(d, x), hn::Load(d, y))), du, out);
        for (size_t i = 0; i < n && first + i < a.size(); ++i) bits[first + i] = out[i];
    }
    return bits;
}

std::vector<OperationRow> binary64Operations(const std::vector<double>& a, const std::vector<double>& b,
                                             const std::vector<float>& singles) {
    using Row = OperationRow;
    auto mask = [](D d, M m) { return hn::VecFromMask(d, m); };
    std::vector<Row> rows = {
        {"Add", Row::binary64, resultsOf(a, b, [](D, V x, V y) { return hn::Add(x, y); })},
        {"Sub", Row::binary64, resultsOf(a, b, [](D, V x, V y) { return hn::Sub(x, y); })},
        {"Mul", Row::binary64, resultsOf(a, b, [](D, V x, V y) { return hn::Mul(x, y); })},
        {"Div", Row::binary64, resultsOf(a, b, [](D, V x, V y) { return hn::Div(x, y); })},
        {"Min", Row::binary64, resultsOf(a, b, [](D, V x, V y) { return hn::Min(x, y); })},
        {"Max", Row::binary64, resultsOf(a, b, [](D, V x, V y) { return hn::Max(x, y); })},
        {"Abs", Row::binary64, resultsOf(a, b, [](D, V x, V) { return hn::Abs(x); })},
        {"Neg", Row::binary64, resultsOf(a, b, [](D, V x, V) { return hn::Neg(x); })},
        {"Floor", Row::binary64, resultsOf(a, b, [](D, V x, V) { return hn::Floor(x); })},
        {"Round", Row::binary64, resultsOf(a, b, [](D, V x, V) { return hn::Round(x); })},
        {"Eq", Row::mask, resultsOf(a, b, [&](D d, V x, V y) { return mask(d, hn::Eq(x, y)); })},
        {"Ne", Row::mask, resultsOf(a, b, [&](D d, V x, V y) { return mask(d, hn::Ne(x, y)); })},
        {"Gt", Row::mask, resultsOf(a, b, [&](D d, V x, V y) { return mask(d, hn::Gt(x, y)); })},
        {"Lt", Row::mask, resultsOf(a, b, [&](D d, V x, V y) { return mask(d, hn::Lt(x, y)); })},
        {"Ge", Row::mask, resultsOf(a, b, [&](D d, V x, V y) { return mask(d, hn::Ge(x, y)); })},
        {"Le", Row::mask, resultsOf(a, b, [&](D d, V x, V y) { return mask(d, hn::Le(x, y)); })},
        // From `a` as a table, at places that `b` gives.
        {"GatherIndex", Row::binary64, resultsOf(a, b, [&](D d, V, V y) {
             VI at = hn::And(hn::BitCast(DI(), y), hn::Set(DI(), 1023));
             return hn::GatherIndex(d, a.data(), hn::Min(at, hn::Set(DI(), int64_t(a.size() - 1))));
         })},
    };
    // The 64-bit integers' operations, on the values' bits and on small
    // integers of either sign (their top 24 bits), as the lanes' tests take
    // exponents and low bits.
    for (int shift : {0, 40}) {
        auto integer = [shift](V v) { return hn::ShiftRightSame(hn::BitCast(DI(), v), shift); };
        auto ofIntegers = [&](auto operation) {
            return resultsOf(a, b, [&](D d, V x, V y) { return hn::BitCast(d, operation(integer(x), integer(y))); });
        };
        auto maskOf = [](auto m) { return hn::VecFromMask(DI(), m); };
        bool small = shift != 0;
        rows.insert(rows.end(),
                    {{small ? "Min of small integers" : "Min of integers", Row::integer,
                      ofIntegers([](VI x, VI y) { return hn::Min(x, y); })},
                     {small ? "Max of small integers" : "Max of integers", Row::integer,
                      ofIntegers([](VI x, VI y) { return hn::Max(x, y); })},
                     {small ? "Gt of small integers" : "Gt of integers", Row::integer,
                      ofIntegers([&](VI x, VI y) { return maskOf(hn::Gt(x, y)); })},
                     {small ? "Lt of small integers" : "Lt of integers", Row::integer,
                      ofIntegers([&](VI x, VI y) { return maskOf(hn::Lt(x, y)); })},
                     {small ? "Shl of small integers" : "Shl of integers", Row::integer,
                      ofIntegers([](VI x, VI y) { return hn::Shl(x, hn::And(y, hn::Set(DI(), 63))); })}});
    }
    // Set's every lane, the last standing for them all; the conversions
    // between singles and binary64, singles held as their bits.
    D d;
    DU du;
    DF df;
    const size_t n = hn::Lanes(d);
    HWY_ALIGN uint64_t lanes[HWY_MAX_BYTES / sizeof(double)];
    HWY_ALIGN float floats[HWY_MAX_BYTES / sizeof(double)];
    Row set{"Set", Row::binary64, {}}, demote{"DemoteTo", Row::single, {}}, promote{"PromoteTo", Row::binary64, {}};
    for (double value : a) {
        hn::Store(hn::BitCast(du, hn::Set(d, value)), du, lanes);
        set.bits.push_back(lanes[n - 1]);
        hn::Store(hn::DemoteTo(df, hn::Set(d, value)), df, floats);
        demote.bits.push_back(std::bit_cast<uint32_t>(floats[n - 1]));
    }
    for (float single : singles) {
        for (size_t i = 0; i < n; ++i) floats[i] = single;
        hn::Store(hn::BitCast(du, hn::PromoteTo(d, hn::Load(df, floats))), du, lanes);
        promote.bits.push_back(lanes[n - 1]);
    }
    rows.insert(rows.end(), {set, demote, promote});
    return rows;
}

}  // namespace HWY_NAMESPACE
}  // namespace kalmeron
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kalmeron {
namespace {

HWY_BEFORE_TEST(PointLanes);
HWY_EXPORT_AND_TEST_P(PointLanes, LogarithmIsTheScalarOne);
HWY_EXPORT_AND_TEST_P(PointLanes, QuickRoundingIsTheScalarOne);
HWY_EXPORT_AND_TEST_P(PointLanes, QuickLogSumIsTheScalarOne);
HWY_EXPORT_AND_TEST_P(PointLanes, ColourRuleIsTheScalarOne);
HWY_EXPORT_AND_TEST_P(PointLanes, ExactnessIsTheScalarOne);

struct ScalarPoint {
    bool escaped = false, sumStarted = false, failed = false;
    int16_t escapeStep = -1;
    int16_t colour = -1;  // the last plotted
    float sum = 0;
    int steps = 0;  // after a warm-up escape, those that escaped again included
    std::vector<SumStep> kept;
};

ScalarPoint scalarPoint(const DerivedPlane& plane, int16_t row, int16_t column, bool keepSumSteps) {
    struct Env {
        ScalarPoint& out;
        const Carried& w;
        const PointState& p;
        TermLog log{};
        bool logged = false;
        void poll() {}
        void sumStarts() { out.sumStarted = true; }
        TermLog lnOf(float term) {
            log = termLog(term);
            logged = true;
            return log;
        }
        void plot(int16_t, int16_t, int16_t colour) {
            if (!out.escaped && !out.sumStarted) {
                out.escaped = true;
                out.escapeStep = p.step;
                return;
            }
            if (out.escaped) {
                if (logged) out.kept.push_back({log, w.exponentSum, static_cast<uint16_t>(out.steps)});
                ++out.steps;
            }
            logged = false;
            out.colour = colour;
        }
    };
    ScalarPoint out;
    Carried w{};
    PointState p{};
    Env env{out, w, p};
    w.row = row;
    w.column = column;
    w.exponentSum = 0;
    w.sumLimit = keepSumSteps ? plane.stepLimit : INT16_MIN;
    try {
        setRowRate(plane, w, env);
        setColumnRate(plane, w, env);
        iteratePoint(plane, w, p, env, column, row);
    } catch (const RunTimeError&) {
        out.failed = true;
    }
    out.sum = w.exponentSum;
    return out;
}

bool sameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }
bool sameBits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

TEST_P(PointLanes, TakenPointsAreTheScalarPoints) {
    struct Case {
        const char* name;
        Entries entries;
        double leastTaken;  // the share of points the lanes must take
    } cases[] = {
        {"the full picture 1, 2, 4, 2, 4", {1, 2, 4, 2, 4}, 0.999},
        {"orbits that fade to zero", {1, 0.75f, 0.75f, 0.75f, 0.75f}, 0.8},
        {"all zero", {0, 0, 0, 0, 0}, 1.0},
        {"few steps", {255, 2, 4, 2, 4}, 0.999},
        {"escape-heavy", {1, -3, 12, -3, 12}, 0.999},
        {"escapes from the first step on", {0, -4.5f, 40, -4.5f, 40}, 0.9},
        {"tiny rates", {200, -1e-38f, 1e-38f, -1e-38f, 1e-38f}, 0.0},
        {"huge rates", {1, 3.4028235e38f, 3.4028235e38f, 1, 1}, 0.0},
    };
    constexpr int room = 256;
    {
        for (const Case& c : cases) {
            for (bool keepSumSteps : {true, false}) {
                SCOPED_TRACE(std::string(c.name) + (keepSumSteps ? ", sum steps kept" : ", sum steps not kept"));
                const DerivedPlane plane = planeOf(c.entries);
                auto firstStep = static_cast<int16_t>(std::lrint(plane.entries.firstStep));
                ASSERT_TRUE(lanesFit(firstStep, plane.stepLimit));
                long taken = 0, points = 0, wrong = 0, escapes = 0;
                for (int16_t row = 3; row <= 480; row += 53) {
                    Carried w{};
                    w.row = row;
                    struct {
                        void poll() {}
                    } quiet;
                    setRowRate(plane, w, quiet);
                    // An odd count leaves a partial vector at the end, and goes past one pass's points.
                    constexpr int count = 101;
                    float rates[count], sums[count];
                    LaneOutcome outcomes[count];
                    int16_t colours[count], escapeSteps[count];
                    uint16_t steps[count], terms[count];
                    std::vector<SumStep> sumSteps(count * room);
                    for (int i = 0; i < count; ++i) {
                        w.column = static_cast<int16_t>(i * 6);
                        setColumnRate(plane, w, quiet);
                        rates[i] = w.rate.values[1];
                    }
                    computeInLanes({w.rate.values[0], plane.orbitStart, plane.escapeLimit, firstStep, plane.stepLimit,
                                    count, rates, keepSumSteps, room, sumSteps.data(), outcomes, sums, colours,
                                    escapeSteps, steps, terms});
                    for (int i = 0; i < count; ++i) {
                        ++points;
                        if (outcomes[i] == LaneOutcome::left) continue;
                        ++taken;
                        ScalarPoint expected = scalarPoint(plane, row, static_cast<int16_t>(i * 6), keepSumSteps);
                        bool same = !expected.failed && sameBits(expected.sum, sums[i]);
                        if (outcomes[i] == LaneOutcome::summed) {
                            same = same && expected.sumStarted && !expected.escaped && expected.colour == colours[i];
                        } else {
                            ++escapes;
                            same = same && expected.escaped && expected.escapeStep == escapeSteps[i] &&
                                   expected.steps == steps[i] && expected.kept.size() == terms[i] &&
                                   (expected.steps == 0 ? colours[i] == 0 : expected.colour == colours[i]);
                            for (size_t k = 0; same && k < expected.kept.size(); ++k) {
                                const SumStep& want = expected.kept[k];
                                const SumStep& got = sumSteps[i * room + k];
                                same = sameBits(want.log.ln, got.log.ln) && sameBits(want.log.term, got.log.term) &&
                                       sameBits(want.sumAfter, got.sumAfter) && want.offset == got.offset;
                            }
                        }
                        wrong += !same;
                    }
                }
                EXPECT_EQ(wrong, 0);
                EXPECT_GE(double(taken), c.leastTaken * double(points)) << escapes << " escapes";
            }
        }
    }
}

#if (HWY_TARGETS & HWY_WASM) && (HWY_TARGETS & HWY_SCALAR)
// The binary64 operations that wasmDoubles-inl.h gives the WebAssembly
// target, against the one-lane target's: every value the lanes meet at its
// edge, a spread of every binade a single has, with ties of the rounding
// to a single (about a binary64 with 29 low bits of 2^28), and every pair
// of them for the operations of two.
TEST(LaneOperations, F64x2AreTheOneLaneTargets) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> values = {0.0, -0.0, 0x1p-1074, -0x1p-1074, 0x1.8p-1030, 0x1p-1022, 0x1p-149, -0x1p-150,
                                  0x1.8p-149, 0x1.0000000000001p-150, 0x1p-151, 0x1p-126, 0x1.fffffcp-127, 1.0,
                                  1 + 0x1p-24, -(1 + 0x1.8p-23), 1 + 0x1p-24 + 0x1p-52, 0.5, -0.5, 1.5, 2.5, -2.5,
                                  0.49999999999999994, -0.49999999999999994, 0x1p52 - 0.5, 0x1p52, 1.0 / 3, -1e-300,
                                  0x1.fffffep127, 0x1.fffffefffffffp127, 0x1.ffffffp127, -0x1.ffffffp127, 0x1p128,
                                  1e300, -1e300, inf, -inf, nan, -nan};
    std::mt19937_64 random(3);
    for (int k = 0; k < 120; ++k) {
        uint64_t exponent = 1023 - 150 + random() % 280, high = random() & ~droppedMask & ((uint64_t{1} << 52) - 1);
        uint64_t low = k % 3 ? random() & droppedMask : droppedMidpoint + k % 5 - 2;
        values.push_back(std::bit_cast<double>(uint64_t(k % 2) << 63 | exponent << 52 | high | low));
    }
    std::vector<double> a, b;
    for (double x : values)
        for (double y : values) {
            a.push_back(x);
            b.push_back(y);
        }
    std::vector<float> singles = {0.0f, -0.0f, 0x1p-149f, -0x1p-149f, 0x1.fffffcp-127f, 0x1p-126f, 1.0f, -1.5f,
                                  0x1.fffffep127f, float(inf), float(-inf), float(nan)};
    for (int k = 0; k < 200; ++k) singles.push_back(std::bit_cast<float>(uint32_t(random())));
    using Row = N_WASM::OperationRow;
    std::vector<Row> f64x2 = N_WASM::binary64Operations(a, b, singles);
    std::vector<N_SCALAR::OperationRow> oneLane = N_SCALAR::binary64Operations(a, b, singles);
    // Where the one-lane target departs from IEEE 754 and the f64x2 ones,
    // as Highway's x86 and Arm targets, do not, what they give: its Floor of
    // -0 is +0, its Round of the negative tie to 0 +0 and of the binary64
    // below 0.5 1, its single past the range the greatest. The lanes meet
    // the first in the colour rule's quotient of a zero sum, where either
    // zero gives the same colour, and the last in points that they leave.
    auto departure = [inf](const std::string& operation, double x) -> std::optional<double> {
        if (operation == "Floor" && sameBits(x, -0.0)) return -0.0;
        if (operation == "Round" && (x == -0.5 || std::fabs(x) == 0.49999999999999994)) return std::copysign(0.0, x);
        if (operation == "DemoteTo" && std::fabs(x) >= 0x1.ffffffp127) return std::copysign(inf, x);
        return std::nullopt;
    };
    auto same = [](Row::Kind kind, uint64_t x, uint64_t y) {
        if (kind == Row::binary64 && std::isnan(std::bit_cast<double>(x)))
            return std::isnan(std::bit_cast<double>(y));
        if (kind == Row::single && std::isnan(std::bit_cast<float>(uint32_t(x))))
            return std::isnan(std::bit_cast<float>(uint32_t(y)));
        return x == y;
    };
    ASSERT_EQ(f64x2.size(), oneLane.size());
    for (size_t r = 0; r < f64x2.size(); ++r) {
        const Row& row = f64x2[r];
        ASSERT_EQ(row.bits.size(), oneLane[r].bits.size()) << row.name;
        bool ofSingles = std::string(row.name) == "PromoteTo";
        for (size_t i = 0; i < row.bits.size(); ++i) {
            if (same(row.kind, row.bits[i], oneLane[r].bits[i])) continue;
            double input = ofSingles ? singles[i] : a[i];
            double got = row.kind == Row::single ? std::bit_cast<float>(uint32_t(row.bits[i]))
                                                 : std::bit_cast<double>(row.bits[i]);
            std::optional<double> ieee = departure(row.name, input);
            bool departs = ieee && sameBits(got, *ieee);
            EXPECT_TRUE(departs) << row.name << " of " << std::hexfloat << input << " (and " << b[i] << "): f64x2 "
                                 << std::hex << row.bits[i] << ", one lane " << oneLane[r].bits[i];
        }
    }
}
#endif

}  // namespace
}  // namespace kalmeron
#endif  // HWY_ONCE
