#pragma once
// ln of a positive finite single, in binary64, within 1.1 units in the last
// place, the same bits on every CPU (no libm, nothing to fuse), and inline:
// the running sum takes one at every step.
//
// x = 2^k * z with z in [0.697876, 1.395752); the table's entry for z's
// leading four bits gives invc, near 1/z, and -ln(invc). Sixteen entries:
// few enough for two vector registers a field, where the lanes look them up
// without a trip through memory. Then r = z * invc - 1 is exact (z has 24
// bits, invc 29, and z * invc lies within 2^-5 of 1), and ln x = k ln2 +
// (-ln invc) + ln(1 + r), the last by its series to r^11 (the rest is below
// |r|^12 / 12 / (1 - |r|) < 2^-58 |r|, |r| < 2^-5). The entry about 1 has
// invc = 1, so that ln x is r and the series alone near 1, where it is
// small. k * ln2High and -ln(invc)'s high part are multiples of 2^-44 below
// 2^7, so their sum w is exact; what is left is the rounding of w + r, the
// final one, each half a unit, and the series' own, some 2^-6 of a unit
// (r^2 times the series is within 2^-6 |r| of 0). Its lanes' twin, operation
// for operation: singleLog-inl.h.
#include <bit>
#include <cstdint>

namespace kalmeron {

namespace singleLog {

struct Entry {
    double invc;
    double logcHigh;  // -ln(invc) to a multiple of 2^-44
    double logcLow;   // the rest
};

constexpr int tableBits = 4;
constexpr int entries = 1 << tableBits;
extern const Entry table[entries];

constexpr uint64_t intervalStart = 0x3FE6550000000000;  // 0.697876, so that an entry's |r| is below:
constexpr double reducedBound = 0x1p-5;
constexpr double ln2High = 0x1.62e42fefa3ap-1;          // a multiple of 2^-44
constexpr double ln2Low = -0x1.0ca86c3898dp-49;

// ln(1 + r) = r + r^2 * series, series = -1/2 + r/3 - r^2/4 ... + r^9/11,
// by pairs of its terms (Estrin's scheme): a chain of four multiply-adds in
// place of Horner's nine, the logarithm's longest part in the lanes.
constexpr double seriesCoefficients[] = {-0.5, 1.0 / 3, -0.25, 0.2, -1.0 / 6, 1.0 / 7, -0.125, 1.0 / 9, -0.1, 1.0 / 11};

inline double ln(float x) {
    auto bits = std::bit_cast<uint64_t>(static_cast<double>(x));
    uint64_t shifted = bits - intervalStart;
    auto k = static_cast<double>(static_cast<int64_t>(shifted) >> 52);
    const Entry& e = table[(shifted >> (52 - tableBits)) % entries];
    double z = std::bit_cast<double>(bits - (shifted & (uint64_t{0xFFF} << 52)));
    double r = z * e.invc - 1.0;
    double w = k * ln2High + e.logcHigh;
    const double* a = seriesCoefficients;
    double r2 = r * r, r4 = r2 * r2;
    double p0 = a[0] + a[1] * r, p1 = a[2] + a[3] * r, p2 = a[4] + a[5] * r, p3 = a[6] + a[7] * r;
    double p4 = a[8] + a[9] * r;
    double series = ((p0 + p1 * r2) + (p2 + p3 * r2) * r4) + p4 * (r4 * r4);
    return (w + r) + ((k * ln2Low + e.logcLow) + r2 * series);
}

}  // namespace singleLog

}  // namespace kalmeron
