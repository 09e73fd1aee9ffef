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

#if HWY_TARGET == HWY_AVX2
// Two doubles of the table at e[lane] + offset for every other lane from
// `first`, a 128-bit block each: block k holds lane first + 2k's.
template <int first>
HWY_INLINE V entryBlocks(D d, const double* const* e, int offset = 0) {
    const hn::Full128<double> block;
    return hn::Combine(d, hn::LoadU(block, e[first + 2] + offset), hn::LoadU(block, e[first] + offset));
}
#endif

#if HWY_TARGET == HWY_AVX3
// The table in registers: each field's sixteen entries as two vectors, low
// entries first (invc, logcHigh, logcLow), looked up by a two-register permute.
constexpr int tableVectors = 6;
static_assert(singleLog::entries == 2 * HWY_LANES(double));
HWY_INLINE void loadLogTable(D d, V* table) {
    HWY_ALIGN double fields[3][singleLog::entries];
    for (int i = 0; i < singleLog::entries; ++i) {
        fields[0][i] = singleLog::table[i].invc;
        fields[1][i] = singleLog::table[i].logcHigh;
        fields[2][i] = singleLog::table[i].logcLow;
    }
    for (int f = 0; f < 3; ++f)
        for (int h = 0; h < 2; ++h) table[2 * f + h] = hn::Load(d, fields[f] + h * HWY_LANES(double));
}

HWY_INLINE V entryField(const V* halves, hn::Vec<DU> index) {
    return V{_mm512_permutex2var_pd(halves[0].raw, index.raw, halves[1].raw)};
}
#else
constexpr int tableVectors = 1;  // the table stays in memory
HWY_INLINE void loadLogTable(D, V*) {}
#endif

// singleLog::ln (singleLog.h) of singles held in binary64, operation for
// operation, for `count` vectors at once: each stage for all of them before
// the next, so that their long chains (a lookup, then the series) overlap.
// `table` is loadLogTable's.
template <int count>
HWY_INLINE void logsOf(D d, const V* x, V* out, [[maybe_unused]] const V* table) {
    DU du;
    using VU = hn::Vec<DU>;
    static_assert(sizeof(singleLog::Entry) == 3 * sizeof(double));
    VU bits[count], shifted[count];
    V k[count], invc[count], logcHigh[count], logcLow[count], r[count], r2[count], series[count];
#pragma GCC unroll 8
    for (int v = 0; v < count; ++v) {
        bits[v] = hn::BitCast(du, x[v]);
        shifted[v] = hn::Sub(bits[v], hn::Set(du, singleLog::intervalStart));
        auto index = hn::And(hn::ShiftRight<52 - singleLog::tableBits>(shifted[v]), hn::Set(du, singleLog::entries - 1));
#if HWY_TARGET == HWY_AVX3
        invc[v] = entryField(table, index);
        logcHigh[v] = entryField(table + 2, index);
        logcLow[v] = entryField(table + 4, index);
#elif HWY_TARGET == HWY_AVX2
        // Gathers are slow here: each lane's entry in two 128-bit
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
    }
#pragma GCC unroll 8
    for (int v = 0; v < count; ++v) {
        const double* a = singleLog::seriesCoefficients;
        auto pair = [&](int i) { return hn::Add(hn::Set(d, a[i]), hn::Mul(hn::Set(d, a[i + 1]), r[v])); };
        r2[v] = hn::Mul(r[v], r[v]);
        V r4 = hn::Mul(r2[v], r2[v]);
        V low = hn::Add(pair(0), hn::Mul(pair(2), r2[v])), high = hn::Add(pair(4), hn::Mul(pair(6), r2[v]));
        series[v] = hn::Add(hn::Add(low, hn::Mul(high, r4)), hn::Mul(pair(8), hn::Mul(r4, r4)));
    }
#pragma GCC unroll 8
    for (int v = 0; v < count; ++v) {
        V w = hn::Add(hn::Mul(k[v], hn::Set(d, singleLog::ln2High)), logcHigh[v]);
        V rest = hn::Add(hn::Add(hn::Mul(k[v], hn::Set(d, singleLog::ln2Low)), logcLow[v]),
                         hn::Mul(r2[v], series[v]));
        out[v] = hn::Add(hn::Add(w, r[v]), rest);
    }
}

HWY_INLINE V logOf(D d, V x) {
    V out, table[tableVectors];
    loadLogTable(d, table);
    logsOf<1>(d, &x, &out, table);
    return out;
}

}  // namespace HWY_NAMESPACE
}  // namespace kalmeron
HWY_AFTER_NAMESPACE();

#endif  // the per-target guard
