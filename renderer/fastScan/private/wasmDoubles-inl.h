// The binary64 operations of the lanes' kernel on WebAssembly SIMD, two a
// vector (f64x2), for Highway targets that have f64x2 but do not give it
// (Highway 1.0's WASM target has no binary64 arithmetic). Each is the one
// WebAssembly instruction for it, IEEE 754 binary64 with rounding to
// nearest, as Highway's x86 and Arm targets give it; a Highway that has
// them (HWY_HAVE_FLOAT64) keeps its own. Include it after <hwy/highway.h>
// and before the lanes' rules (the -inl.h headers), which name these
// operations where they are defined. A per-target header, included again
// for each target: no #pragma once.
#if defined(KALMERON_RENDERER_FAST_SCAN_WASM_DOUBLES_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KALMERON_RENDERER_FAST_SCAN_WASM_DOUBLES_INL_H_
#undef KALMERON_RENDERER_FAST_SCAN_WASM_DOUBLES_INL_H_
#else
#define KALMERON_RENDERER_FAST_SCAN_WASM_DOUBLES_INL_H_
#endif

#include <hwy/highway.h>

#if HWY_TARGET == HWY_WASM && !HWY_HAVE_FLOAT64
#include <wasm_simd128.h>

HWY_BEFORE_NAMESPACE();
namespace hwy {
namespace HWY_NAMESPACE {

template <size_t N>
HWY_API Vec128<double, N> Set(Simd<double, N, 0>, double t) {
    return Vec128<double, N>{wasm_f64x2_splat(t)};
}

template <size_t N>
HWY_API Vec128<double, N> operator+(Vec128<double, N> a, Vec128<double, N> b) {
    return Vec128<double, N>{wasm_f64x2_add(a.raw, b.raw)};
}
template <size_t N>
HWY_API Vec128<double, N> operator-(Vec128<double, N> a, Vec128<double, N> b) {
    return Vec128<double, N>{wasm_f64x2_sub(a.raw, b.raw)};
}
template <size_t N>
HWY_API Vec128<double, N> operator*(Vec128<double, N> a, Vec128<double, N> b) {
    return Vec128<double, N>{wasm_f64x2_mul(a.raw, b.raw)};
}
template <size_t N>
HWY_API Vec128<double, N> operator/(Vec128<double, N> a, Vec128<double, N> b) {
    return Vec128<double, N>{wasm_f64x2_div(a.raw, b.raw)};
}

// The sign bit cleared: NaN's too, as the one-lane target clears it.
template <size_t N>
HWY_API Vec128<double, N> Abs(Vec128<double, N> v) {
    return Vec128<double, N>{wasm_f64x2_abs(v.raw)};
}

// As the one-lane target's: the first of two equals (so Min(+0, -0) is -0
// and Min(-0, +0) is +0), and a NaN loses to a number. WebAssembly's own
// min and max give -0 for both and NaN for either.
template <size_t N>
HWY_API Vec128<double, N> Min(Vec128<double, N> a, Vec128<double, N> b) {
    // pmin(b, a) is a < b ? a : b.
    const v128_t least = wasm_f64x2_pmin(b.raw, a.raw);
    return Vec128<double, N>{wasm_v128_bitselect(least, a.raw, wasm_f64x2_eq(b.raw, b.raw))};
}
template <size_t N>
HWY_API Vec128<double, N> Max(Vec128<double, N> a, Vec128<double, N> b) {
    const v128_t greatest = wasm_f64x2_pmax(b.raw, a.raw);
    return Vec128<double, N>{wasm_v128_bitselect(greatest, a.raw, wasm_f64x2_eq(b.raw, b.raw))};
}

// Rounding to an integer: toward minus infinity, and to nearest with ties
// to even, the sign of zero kept.
template <size_t N>
HWY_API Vec128<double, N> Floor(Vec128<double, N> v) {
    return Vec128<double, N>{wasm_f64x2_floor(v.raw)};
}
template <size_t N>
HWY_API Vec128<double, N> Round(Vec128<double, N> v) {
    return Vec128<double, N>{wasm_f64x2_nearest(v.raw)};
}

template <size_t N>
HWY_API Mask128<double, N> operator==(Vec128<double, N> a, Vec128<double, N> b) {
    return Mask128<double, N>{wasm_f64x2_eq(a.raw, b.raw)};
}
template <size_t N>
HWY_API Mask128<double, N> operator!=(Vec128<double, N> a, Vec128<double, N> b) {
    return Mask128<double, N>{wasm_f64x2_ne(a.raw, b.raw)};
}
// Highway's own operator< is b > a.
template <size_t N>
HWY_API Mask128<double, N> operator>(Vec128<double, N> a, Vec128<double, N> b) {
    return Mask128<double, N>{wasm_f64x2_gt(a.raw, b.raw)};
}
template <size_t N>
HWY_API Mask128<double, N> operator>=(Vec128<double, N> a, Vec128<double, N> b) {
    return Mask128<double, N>{wasm_f64x2_ge(a.raw, b.raw)};
}
template <size_t N>
HWY_API Mask128<double, N> operator<=(Vec128<double, N> a, Vec128<double, N> b) {
    return Mask128<double, N>{wasm_f64x2_le(a.raw, b.raw)};
}

// Singles to binary64 (exact) and back (rounded to nearest, ties to even;
// past the single's range to infinity).
template <size_t N>
HWY_API Vec128<double, N> PromoteTo(Simd<double, N, 0>, Vec128<float, N> v) {
    return Vec128<double, N>{wasm_f64x2_promote_low_f32x4(v.raw)};
}
// The empty asm keeps the conversion whole: this compiler (LLVM 14) turns
// a demotion that a promotion follows into a conversion lane by lane.
template <size_t N>
HWY_API Vec128<float, N> DemoteTo(Simd<float, N, 0>, Vec128<double, N> v) {
    v128_t single = wasm_f32x4_demote_f64x2_zero(v.raw);
    __asm__("" : "+r"(single));
    return Vec128<float, N>{single};
}

// Two binary64 from the table, one a lane: two loads straight into the
// vector, not through memory as Highway's own.
template <size_t N>
HWY_API Vec128<double, N> GatherIndex(Simd<double, N, 0>, const double* HWY_RESTRICT base, Vec128<int64_t, N> index) {
    v128_t v = wasm_v128_load64_zero(base + wasm_i64x2_extract_lane(index.raw, 0));
    if constexpr (N > 1) v = wasm_v128_load64_lane(base + wasm_i64x2_extract_lane(index.raw, 1), v, 1);
    return Vec128<double, N>{v};
}

// Highway 1.0 has these for 64-bit integers in WebAssembly, lane by lane
// through memory; the lanes' tests take them once a step. Functions, not
// templates, so that they are chosen over Highway's templates.
HWY_API Vec128<int64_t> Min(Vec128<int64_t> a, Vec128<int64_t> b) {
    return Vec128<int64_t>{wasm_v128_bitselect(a.raw, b.raw, wasm_i64x2_lt(a.raw, b.raw))};
}
HWY_API Vec128<int64_t> Max(Vec128<int64_t> a, Vec128<int64_t> b) {
    return Vec128<int64_t>{wasm_v128_bitselect(a.raw, b.raw, wasm_i64x2_gt(a.raw, b.raw))};
}
// Comparisons of 64-bit integers kept signed: where this compiler knows
// both sides are not negative, or that a pair of them bounds a range, it
// turns them into unsigned comparisons, which WebAssembly has not for
// 64-bit lanes, and takes those lane by lane. The empty asm hides what it
// knows of the operands.
HWY_API Mask128<int64_t> operator>(Vec128<int64_t> a, Vec128<int64_t> b) {
    v128_t x = a.raw, y = b.raw;
    __asm__("" : "+r"(x), "+r"(y));
    return Mask128<int64_t>{wasm_i64x2_gt(x, y)};
}

// Each lane by its own count, below 64: WebAssembly shifts a whole vector
// by one count.
HWY_API Vec128<int64_t> operator<<(Vec128<int64_t> v, Vec128<int64_t> bits) {
    const v128_t first = wasm_i64x2_shl(v.raw, static_cast<uint32_t>(wasm_i64x2_extract_lane(bits.raw, 0)));
    const v128_t second = wasm_i64x2_shl(v.raw, static_cast<uint32_t>(wasm_i64x2_extract_lane(bits.raw, 1)));
    return Vec128<int64_t>{wasm_i64x2_shuffle(first, second, 0, 3)};
}

}  // namespace HWY_NAMESPACE
}  // namespace hwy
HWY_AFTER_NAMESPACE();

#endif  // HWY_WASM without binary64
#endif  // the per-target guard
