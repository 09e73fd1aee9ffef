#include "renderer/model/exactModel.h"

#include <cmath>

#include <mpfr.h>

namespace kalmeron {

// GNU MPFR at 64 bits of precision with MPFR_RNDN is the extended rounding,
// and mpfr_get_flt the store, subnormals and the overflow included. MPFR's
// default exponent range is far wider than extended's, and no value here
// comes near either end (a product of three singles is at most 2^384), so
// nothing rounds at an exponent limit that extended would not.
namespace exactModel {
namespace {

constexpr mpfr_prec_t extendedPrecision = 64;

// One set of registers a thread, made once: the exact path is rare but can
// run at every step of a point whose orbit settles near a tie.
struct Registers {
    mpfr_t a, b, c;
    Calls calls{};
    Registers() { mpfr_inits2(extendedPrecision, a, b, c, static_cast<mpfr_ptr>(nullptr)); }
    ~Registers() {
        mpfr_clears(a, b, c, static_cast<mpfr_ptr>(nullptr));
        mpfr_free_cache2(MPFR_FREE_LOCAL_CACHE);
    }
};

Registers& registers() {
    thread_local Registers r;
    return r;
}

Stored store(mpfr_srcptr value) {
    float f = mpfr_get_flt(value, MPFR_RNDN);
    return {f, std::isinf(f)};
}

}  // namespace

Stored orbit(float rate, float x) {
    Registers& r = registers();
    ++r.calls.orbit;
    mpfr_set_flt(r.a, rate, MPFR_RNDN);
    mpfr_set_flt(r.b, x, MPFR_RNDN);
    mpfr_mul(r.a, r.a, r.b, MPFR_RNDN);
    mpfr_ui_sub(r.b, 1, r.b, MPFR_RNDN);
    mpfr_mul(r.c, r.a, r.b, MPFR_RNDN);
    return store(r.c);
}

Stored term(float x, float rate) {
    Registers& r = registers();
    ++r.calls.term;
    mpfr_set_flt(r.a, x, MPFR_RNDN);
    mpfr_mul_2ui(r.a, r.a, 1, MPFR_RNDN);
    mpfr_ui_sub(r.a, 1, r.a, MPFR_RNDN);
    mpfr_set_flt(r.b, rate, MPFR_RNDN);
    mpfr_mul(r.c, r.a, r.b, MPFR_RNDN);
    mpfr_abs(r.c, r.c, MPFR_RNDN);
    return store(r.c);
}

Stored logSum(float term, float sum) {
    Registers& r = registers();
    ++r.calls.logSum;
    mpfr_set_flt(r.a, term, MPFR_RNDN);
    mpfr_log(r.a, r.a, MPFR_RNDN);
    mpfr_set_flt(r.b, sum, MPFR_RNDN);
    mpfr_add(r.c, r.a, r.b, MPFR_RNDN);
    return store(r.c);
}

Stored rate(int16_t index, float step, float base) {
    Registers& r = registers();
    ++r.calls.rate;
    mpfr_set_flt(r.a, step, MPFR_RNDN);
    mpfr_mul_si(r.a, r.a, index, MPFR_RNDN);
    mpfr_set_flt(r.b, base, MPFR_RNDN);
    mpfr_add(r.c, r.a, r.b, MPFR_RNDN);
    return store(r.c);
}

Stored planeStep(float high, float low, int16_t divisor) {
    Registers& r = registers();
    ++r.calls.planeStep;
    mpfr_set_flt(r.a, high, MPFR_RNDN);
    mpfr_set_flt(r.b, low, MPFR_RNDN);
    mpfr_sub(r.a, r.a, r.b, MPFR_RNDN);
    mpfr_div_si(r.c, r.a, divisor, MPFR_RNDN);
    return store(r.c);
}

Stored quotient(float value, int16_t divisor) {
    Registers& r = registers();
    ++r.calls.quotient;
    mpfr_set_flt(r.a, value, MPFR_RNDN);
    mpfr_div_si(r.c, r.a, divisor, MPFR_RNDN);
    return store(r.c);
}

Calls callsOnThisThread() { return registers().calls; }

}  // namespace exactModel

}  // namespace kalmeron
