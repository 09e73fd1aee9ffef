// singleLog.h's logarithm in SIMD lanes, for each target Highway compiles
// (a per-target header, included again for each: no #pragma once).
#if defined(KALMERON_RENDERER_MODEL_SINGLE_LOG_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KALMERON_RENDERER_MODEL_SINGLE_LOG_INL_H_
#undef KALMERON_RENDERER_MODEL_SINGLE_LOG_INL_H_
#else
#define KALMERON_RENDERER_MODEL_SINGLE_LOG_INL_H_
#endif

#include <hwy/highway.h>

#include <cstdint>

#include "renderer/model/singleLog.h"
#include "renderer/model/singleRounding-inl.h"

HWY_BEFORE_NAMESPACE();
namespace kalmeron {
namespace HWY_NAMESPACE {

// singleLog::ln (singleLog.h) of singles held in binary64, operation for
// operation, for `count` vectors at once: each stage for all of them before
// the next, so that their long chains (a gather, then the series) overlap.
template <int count>
HWY_INLINE void logsOf(D d, const V* x, V* out) {
    DU du;
    using VU = hn::Vec<DU>;
    static_assert(sizeof(singleLog::Entry) == 3 * sizeof(double));
    VU bits[count], shifted[count];
    V k[count], invc[count], logcHigh[count], logcLow[count], r[count], series[count];
#pragma GCC unroll 8
    for (int v = 0; v < count; ++v) {
        bits[v] = hn::BitCast(du, x[v]);
        shifted[v] = hn::Sub(bits[v], hn::Set(du, singleLog::intervalStart));
        auto index = hn::And(hn::ShiftRight<52 - singleLog::tableBits>(shifted[v]), hn::Set(du, singleLog::entries - 1));
#if HWY_TARGET == HWY_AVX2
        // Its gathers are slow: the halves of each lane's entry, put in place.
        HWY_ALIGN uint64_t at[4];
        hn::Store(index, du, at);
        const hn::Full128<double> half;
        const double* e[4] = {&singleLog::table[at[0]].invc, &singleLog::table[at[1]].invc,
                              &singleLog::table[at[2]].invc, &singleLog::table[at[3]].invc};
        V first02 = hn::Combine(d, hn::LoadU(half, e[2]), hn::LoadU(half, e[0]));  // invc, logcHigh: lanes 0, 2
        V first13 = hn::Combine(d, hn::LoadU(half, e[3]), hn::LoadU(half, e[1]));
        V last02 = hn::Combine(d, hn::LoadU(half, e[2] + 1), hn::LoadU(half, e[0] + 1));  // logcHigh, logcLow
        V last13 = hn::Combine(d, hn::LoadU(half, e[3] + 1), hn::LoadU(half, e[1] + 1));
        invc[v] = hn::InterleaveLower(first02, first13);
        logcHigh[v] = hn::InterleaveUpper(d, first02, first13);
        logcLow[v] = hn::InterleaveUpper(d, last02, last13);
#else
        const double* entries = &singleLog::table[0].invc;
        VI at = hn::BitCast(DI(), hn::Add(hn::ShiftLeft<1>(index), index));  // three doubles an entry
        invc[v] = hn::GatherIndex(d, entries, at);
        logcHigh[v] = hn::GatherIndex(d, entries + 1, at);
        logcLow[v] = hn::GatherIndex(d, entries + 2, at);
#endif
    }
#pragma GCC unroll 8
    for (int v = 0; v < count; ++v) {
        // k, the top 12 bits of shifted as a signed number: biased, then
        // exact in binary64 from the bits (x86 has no 64-bit conversion before AVX-512).
        auto biasedK = hn::ShiftRight<52>(hn::Xor(shifted[v], hn::Set(du, uint64_t{1} << 63)));
        k[v] = hn::Sub(hn::BitCast(d, hn::Or(biasedK, hn::Set(du, uint64_t{0x4330000000000000}))),
                       hn::Set(d, 0x1p52 + 2048));
        V z = hn::BitCast(d, hn::Sub(bits[v], hn::And(shifted[v], hn::Set(du, uint64_t{0xFFF} << 52))));
        r[v] = hn::Sub(hn::Mul(z, invc[v]), hn::Set(d, 1.0));
        series[v] = hn::Set(d, 1.0 / 7);
    }
    for (double c : {-1.0 / 6, 0.2, -0.25, 1.0 / 3, -0.5}) {
#pragma GCC unroll 8
        for (int v = 0; v < count; ++v) series[v] = hn::Add(hn::Set(d, c), hn::Mul(r[v], series[v]));
    }
#pragma GCC unroll 8
    for (int v = 0; v < count; ++v) {
        V w = hn::Add(hn::Mul(k[v], hn::Set(d, singleLog::ln2High)), logcHigh[v]);
        V rest = hn::Add(hn::Add(hn::Mul(k[v], hn::Set(d, singleLog::ln2Low)), logcLow[v]),
                         hn::Mul(hn::Mul(r[v], r[v]), series[v]));
        out[v] = hn::Add(hn::Add(w, r[v]), rest);
    }
}

HWY_INLINE V logOf(D d, V x) {
    V out;
    logsOf<1>(d, &x, &out);
    return out;
}

}  // namespace HWY_NAMESPACE
}  // namespace kalmeron
HWY_AFTER_NAMESPACE();

#endif  // the per-target guard
