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

#if HWY_TARGET == HWY_AVX2 || HWY_TARGET == HWY_AVX3
// Two doubles of the table at e[lane] + offset for every other lane from
// `first`, a 128-bit block each: block k holds lane first + 2k's.
template <int first>
HWY_INLINE V entryBlocks(D d, const double* const* e, int offset = 0) {
    const hn::Full128<double> block;
#if HWY_TARGET == HWY_AVX2
    return hn::Combine(d, hn::LoadU(block, e[first + 2] + offset), hn::LoadU(block, e[first] + offset));
#else
    const hn::Half<D> half;
    auto low = hn::Combine(half, hn::LoadU(block, e[first + 2] + offset), hn::LoadU(block, e[first] + offset));
    auto high = hn::Combine(half, hn::LoadU(block, e[first + 6] + offset), hn::LoadU(block, e[first + 4] + offset));
    return hn::Combine(d, high, low);
#endif
}
#endif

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
#if HWY_TARGET == HWY_AVX2 || HWY_TARGET == HWY_AVX3
        // Gathers are slow on these (on AVX-512 too: a 512-bit gather costs
        // more than its eight loads): each lane's entry in two 128-bit
        // loads, (invc, logcHigh) and (logcHigh, logcLow), the even lanes'
        // in one vector and the odd lanes' in another, then paired lane by
        // lane within each 128-bit block.
        constexpr int n = HWY_LANES(double);
        HWY_ALIGN uint64_t at[n];
        hn::Store(index, du, at);
        const double* e[n];
        for (int i = 0; i < n; ++i) e[i] = &singleLog::table[at[i]].invc;
        V firstEven = entryBlocks<0>(d, e), firstOdd = entryBlocks<1>(d, e);
        V lastEven = entryBlocks<0>(d, e, 1), lastOdd = entryBlocks<1>(d, e, 1);
        invc[v] = hn::InterleaveLower(firstEven, firstOdd);
        logcHigh[v] = hn::InterleaveUpper(d, firstEven, firstOdd);
        logcLow[v] = hn::InterleaveUpper(d, lastEven, lastOdd);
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
#pragma GCC unroll 5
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
