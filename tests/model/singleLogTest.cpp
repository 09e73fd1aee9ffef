// The running sum's logarithm: its table re-derived with MPFR, and every
// positive finite single held against libm's log and, on a sample, against
// the correctly rounded logarithm.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

#include "renderer/model/singleLog.h"

using namespace kalmeron;

namespace {

// Distance in units in the last place between two doubles of one sign.
uint64_t ulpsApart(double a, double b) {
    if (a == b) return 0;
    if (std::signbit(a) != std::signbit(b)) return UINT64_MAX;
    auto x = std::bit_cast<uint64_t>(a), y = std::bit_cast<uint64_t>(b);
    return x > y ? x - y : y - x;
}

// -ln(v) split as the table holds it: a multiple of 2^-44 and the rest.
void splitMinusLog(double v, double& high, double& low) {
    mpfr_t ln, part;
    mpfr_inits2(300, ln, part, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_d(ln, v, MPFR_RNDN);
    mpfr_log(ln, ln, MPFR_RNDN);
    mpfr_neg(ln, ln, MPFR_RNDN);
    mpfr_mul_2si(part, ln, 44, MPFR_RNDN);
    mpfr_rint(part, part, MPFR_RNDN);
    mpfr_div_2si(part, part, 44, MPFR_RNDN);
    high = mpfr_get_d(part, MPFR_RNDN) + 0.0;  // no -0
    mpfr_sub(part, ln, part, MPFR_RNDN);
    low = mpfr_get_d(part, MPFR_RNDN);
    mpfr_clears(ln, part, static_cast<mpfr_ptr>(nullptr));
}

TEST(SingleLog, TableEntriesAreWhatTheyClaim) {
    double high, low;
    splitMinusLog(0.5, high, low);  // ln 2
    EXPECT_EQ(singleLog::ln2High, high);
    EXPECT_EQ(singleLog::ln2Low, low);
    for (int i = 0; i < singleLog::entries; ++i) {
        SCOPED_TRACE(i);
        const singleLog::Entry& e = singleLog::table[i];
        double from = std::bit_cast<double>(singleLog::intervalStart + (uint64_t(i) << (52 - singleLog::tableBits)));
        double to = std::bit_cast<double>(singleLog::intervalStart + (uint64_t(i + 1) << (52 - singleLog::tableBits)));
        int exponent;
        std::frexp(e.invc, &exponent);
        EXPECT_EQ(std::fmod(std::ldexp(e.invc, 29 - exponent), 1.0), 0.0) << "invc has more than 29 bits";
        // `to` is where the next entry starts: only values below it land here.
        EXPECT_LE(std::max(std::fabs(from * e.invc - 1), std::fabs(to * e.invc - 1)), singleLog::reducedBound);
        splitMinusLog(e.invc, high, low);
        EXPECT_EQ(e.logcHigh, high);
        EXPECT_EQ(e.logcLow, low);
        EXPECT_EQ(std::fmod(std::ldexp(e.logcHigh, 44), 1.0), 0.0);
    }
    EXPECT_EQ(std::bit_cast<uint64_t>(singleLog::ln(1.0f)), 0u) << "ln 1 is +0";
}

// Every positive finite single, on every core: within 2 units of glibc's
// log, itself within 1 of the true value.
TEST(SingleLog, EverySingleNearLibm) {
    constexpr uint32_t last = 0x7F7FFFFF;
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::atomic<uint32_t> next{1};
    std::atomic<uint64_t> worst{0};
    std::atomic<uint32_t> worstBits{0};
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            constexpr uint32_t chunk = 1 << 20;
            uint64_t mine = 0;
            uint32_t mineBits = 0;
            for (uint32_t begin; (begin = next.fetch_add(chunk)) <= last;) {
                uint32_t end = std::min<uint64_t>(uint64_t{begin} + chunk - 1, last);
                for (uint32_t bits = begin;; ++bits) {
                    float x = std::bit_cast<float>(bits);
                    uint64_t apart = ulpsApart(singleLog::ln(x), std::log(static_cast<double>(x)));
                    if (apart > mine) mine = apart, mineBits = bits;
                    if (bits == end) break;
                }
            }
            for (uint64_t seen = worst.load(); mine > seen && !worst.compare_exchange_weak(seen, mine);) {
            }
            if (worst.load() == mine) worstBits = mineBits;
        });
    for (std::thread& w : workers) w.join();
    EXPECT_LE(worst.load(), 2u) << "at " << std::bit_cast<float>(worstBits.load());
    RecordProperty("worstUlpsFromLibm", static_cast<int>(worst.load()));
}

// Against the correctly rounded value: a random sample and the hard places
// near 1, where ln is small.
TEST(SingleLog, WithinOneUlpOfTheTrueLogarithm) {
    std::mt19937 random(7);
    std::uniform_int_distribution<uint32_t> positive(1, 0x7F7FFFFF);
    mpfr_t exact;
    mpfr_init2(exact, 200);
    double worst = 0;
    for (int i = 0; i < 300'000; ++i) {
        uint32_t bits = i % 3 ? positive(random) : 0x3F800000 + (random() % 4096) - 2048;
        float x = std::bit_cast<float>(bits);
        mpfr_set_flt(exact, x, MPFR_RNDN);
        mpfr_log(exact, exact, MPFR_RNDN);
        double ours = singleLog::ln(x);
        double truth = mpfr_get_d(exact, MPFR_RNDN);
        if (truth == 0) {
            ASSERT_EQ(ours, 0.0);
            continue;
        }
        // The error in units of the true value's last place.
        mpfr_sub_d(exact, exact, ours, MPFR_RNDN);
        int exponent;
        std::frexp(truth, &exponent);
        double ulps = std::fabs(std::ldexp(mpfr_get_d(exact, MPFR_RNDN), 53 - exponent));
        worst = std::max(worst, ulps);
    }
    mpfr_clear(exact);
    EXPECT_LT(worst, 1.1);
    RecordProperty("worstUlps", std::to_string(worst));
}

}  // namespace
