#include "explore/shortestDecimal.h"

#include <gmp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "renderer/entry/checkEntry.h"

namespace kalmeron {

namespace {

constexpr int mostDigits = 9;  // nine always name a single

// An exact rational, freed with its scope.
struct Exact {
    mpq_t q;
    Exact() { mpq_init(q); }
    explicit Exact(double value) : Exact() { mpq_set_d(q, value); }
    Exact(const Exact&) = delete;
    Exact& operator=(const Exact&) = delete;
    ~Exact() { mpq_clear(q); }
};

// m · 10^k
void setDecimal(mpq_t to, int64_t m, int k) {
    mpz_t power;
    mpz_init(power);
    mpz_ui_pow_ui(power, 10, static_cast<unsigned long>(k < 0 ? -k : k));
    mpq_set_si(to, static_cast<long>(m), 1);
    if (k >= 0) {
        mpz_mul(mpq_numref(to), mpq_numref(to), power);
    } else {
        mpz_set(mpq_denref(to), power);
        mpq_canonicalize(to);
    }
    mpz_clear(power);
}

// The exponent of x's first decimal digit: 10^e <= x < 10^(e+1), x > 0.
int leadingExponent(const mpq_t x) {
    // The estimate from a double may be off by one, or far off where x is
    // outside the doubles' range; exact comparisons settle it.
    double estimate = mpq_get_d(x);
    int e = estimate > 0 && std::isfinite(estimate) ? static_cast<int>(std::floor(std::log10(estimate))) : -400;
    Exact power;
    setDecimal(power.q, 1, e);
    while (mpq_cmp(power.q, x) > 0) setDecimal(power.q, 1, --e);
    for (;;) {
        setDecimal(power.q, 1, e + 1);
        if (mpq_cmp(power.q, x) > 0) return e;
        ++e;
    }
}

// x / 10^k rounded down (up).
int64_t scaledFloor(const mpq_t x, int k, bool up) {
    Exact scale, scaled;
    setDecimal(scale.q, 1, k);
    mpq_div(scaled.q, x, scale.q);
    mpz_t result;
    mpz_init(result);
    if (up) mpz_cdiv_q(result, mpq_numref(scaled.q), mpq_denref(scaled.q));
    else mpz_fdiv_q(result, mpq_numref(scaled.q), mpq_denref(scaled.q));
    // Only ranges of at most nine digits are asked for; clamp the rest.
    int64_t value = mpz_cmp_si(result, 10'000'000'000) > 0 ? 10'000'000'000
                    : mpz_cmp_si(result, -1) < 0       ? -1
                                                        : mpz_get_si(result);
    mpz_clear(result);
    return value;
}

struct Candidate {
    int64_t m;  // no trailing zeros, fewer than ten digits
    int k;      // its last digit's power of ten
};

std::string textOf(bool negative, Candidate c) {
    std::string digits = std::to_string(c.m);
    return decimalText(negative, digits, c.k + static_cast<int>(digits.size()) - 1);
}

// What the prompts read from the text, if they take it.
std::optional<float> readBack(const std::string& text) {
    CheckedEntry entry = checkEntry(text);
    if (entry.verdict != CheckedEntry::accepted) return std::nullopt;
    return entry.value;
}

bool within(const mpq_t x, const mpq_t low, const mpq_t high) { return mpq_cmp(low, x) <= 0 && mpq_cmp(x, high) <= 0; }

// Whether a candidate of the same length is the better one: nearer to the
// target, or as near with the even last digit (9 against 1 is the roll over
// to the next power of ten, 1).
bool better(Candidate a, Candidate b, const mpq_t target) {
    Exact da, db;
    setDecimal(da.q, a.m, a.k);
    setDecimal(db.q, b.m, b.k);
    mpq_sub(da.q, da.q, target);
    mpq_abs(da.q, da.q);
    mpq_sub(db.q, db.q, target);
    mpq_abs(db.q, db.q);
    int order = mpq_cmp(da.q, db.q);
    if (order != 0) return order < 0;
    bool aEven = a.m % 2 == 0, bEven = b.m % 2 == 0;
    if (aEven != bEven) return aEven;
    return a.m == 1 && b.m % 10 == 9;  // both odd: only 9·10^e against 10^(e+1)
}

// The shortest for a positive range low..high around target.
std::optional<TypedNumber> shortestPositive(const mpq_t target, const mpq_t low, const mpq_t high) {
    int e0 = leadingExponent(target);
    for (int n = 1; n <= mostDigits; ++n) {
        std::optional<Candidate> best;
        std::optional<float> bestValue;
        // The nearest n-digit decimals below and above the target have their
        // first digit at most one power of ten away from the target's.
        for (int e = e0 - 1; e <= e0 + 1; ++e) {
            int k = e - n + 1;
            int64_t least = 1;
            for (int i = 1; i < n; ++i) least *= 10;
            int64_t a = std::max(scaledFloor(low, k, true), least);
            int64_t b = std::min(scaledFloor(high, k, false), least * 10 - 1);
            if (a > b) continue;
            // Outward from the target: the first that reads back inside is
            // the nearest on its side.
            int64_t middle = std::clamp(scaledFloor(target, k, false), a - 1, b);
            for (int side = 0; side < 2; ++side) {
                for (int64_t m = side == 0 ? middle : middle + 1; m >= a && m <= b; m += side == 0 ? -1 : 1) {
                    if (n > 1 && m % 10 == 0) continue;  // fewer digits: tried before
                    Candidate c{m, k};
                    std::optional<float> value = readBack(textOf(false, c));
                    if (!value) continue;
                    Exact read(*value);
                    if (!within(read.q, low, high)) continue;
                    if (!best || better(c, *best, target)) {
                        best = c;
                        bestValue = value;
                    }
                    break;
                }
            }
        }
        if (best) return TypedNumber{textOf(false, *best), *bestValue};
    }
    return std::nullopt;
}

// The fewest digits of the exact x (> 0), rounded to nearest with ties to
// even as printing does, that read back as `single`.
std::optional<TypedNumber> shortestReadingAs(float single) {
    Exact x(std::fabs(double(single)));
    int e = leadingExponent(x.q);
    for (int n = 1; n <= 17; ++n) {
        int k = e - n + 1;
        Exact scale, scaled;
        setDecimal(scale.q, 1, k);
        mpq_div(scaled.q, x.q, scale.q);
        mpz_t m, twice;
        mpz_inits(m, twice, nullptr);
        mpz_fdiv_qr(m, twice, mpq_numref(scaled.q), mpq_denref(scaled.q));
        mpz_mul_2exp(twice, twice, 1);  // twice the remainder, against the denominator
        int half = mpz_cmp(twice, mpq_denref(scaled.q));
        if (half > 0 || (half == 0 && mpz_odd_p(m))) mpz_add_ui(m, m, 1);
        int64_t digits = mpz_get_si(m);
        mpz_clears(m, twice, nullptr);
        while (digits % 10 == 0) {
            digits /= 10;
            ++k;
        }
        std::string text = textOf(std::signbit(single), {digits, k});
        std::optional<float> value = readBack(text);
        if (value && *value == single) return TypedNumber{text, single};
    }
    return std::nullopt;
}

}  // namespace

std::string decimalText(bool negative, const std::string& digits, int exponent) {
    std::string text = negative ? "-" : "";
    int n = static_cast<int>(digits.size());
    if (exponent < -6 || exponent >= 9) {
        text += digits.substr(0, 1);
        if (n > 1) text.append(".").append(digits, 1);
        return text + "e" + std::to_string(exponent);
    }
    if (exponent < 0) return text + "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    if (n <= exponent + 1) return text + digits + std::string(static_cast<size_t>(exponent + 1 - n), '0');
    return text + digits.substr(0, static_cast<size_t>(exponent + 1)) + "." +
           digits.substr(static_cast<size_t>(exponent + 1));
}

std::optional<TypedNumber> shortestDecimal(double target, double tolerance) {
    if (!std::isfinite(target) || !std::isfinite(tolerance) || tolerance < 0) return std::nullopt;
    Exact t(target), q(tolerance), low, high;
    mpq_sub(low.q, t.q, q.q);
    mpq_add(high.q, t.q, q.q);
    if (mpq_sgn(low.q) <= 0 && mpq_sgn(high.q) >= 0) return TypedNumber{"0", 0.0f};
    // The rule is the same on either side of zero.
    bool negative = target < 0;
    if (negative) {
        mpq_neg(t.q, t.q);
        mpq_neg(low.q, low.q);
        mpq_neg(high.q, high.q);
        mpq_swap(low.q, high.q);
    }
    // With no single inside, no decimal reads inside either: the nearest
    // single is outside then (and its search would try every decimal).
    float nearest = static_cast<float>(std::fabs(target));
    if (std::isinf(nearest)) return std::nullopt;
    Exact nearestExactly(nearest);
    std::optional<TypedNumber> found;
    if (within(nearestExactly.q, low.q, high.q)) found = shortestPositive(t.q, low.q, high.q);
    if (!found) {
        if (nearest == 0) return TypedNumber{"0", 0.0f};  // below every subnormal
        found = shortestReadingAs(nearest);
        if (!found) return std::nullopt;
    }
    if (negative) {
        found->text = "-" + found->text;
        found->value = -found->value;
    }
    return found;
}

}  // namespace kalmeron
