#pragma once
// ln of a positive finite single, in binary64, within 1.1 units in the last
// place, the same bits on every CPU (no libm, nothing to fuse), and inline:
// the running sum takes one at every step.
//
// x = 2^k * z with z in [0.70703125, 1.4140625); the table's entry for z's
// leading bits gives invc, near 1/z, and -ln(invc). Then r = z * invc - 1 is
// exact (z has 24 bits, invc 29, and z * invc lies within 2^-8 of 1), and
// ln x = k ln2 + (-ln invc) + ln(1 + r), the last by its series to r^7 (the
// rest is below 2^-59 |r|, |r| < 2^-8). k * ln2High and -ln(invc)'s high
// part are multiples of 2^-44 below 2^7, so their sum w is exact; what is
// left is the rounding of w + r and the final one, each half a unit. Its
// lanes' twin, operation for operation: singleLog-inl.h.
#include <bit>
#include <cstdint>

namespace kalmeron {

namespace singleLog {

struct Entry {
    double invc;
    double logcHigh;  // -ln(invc) to a multiple of 2^-44
    double logcLow;   // the rest
};

constexpr int tableBits = 8;
constexpr int entries = 1 << tableBits;
extern const Entry table[entries];

constexpr uint64_t intervalStart = 0x3FE6A00000000000;  // 0.70703125
constexpr double ln2High = 0x1.62e42fefa3ap-1;          // a multiple of 2^-44
constexpr double ln2Low = -0x1.0ca86c3898dp-49;

inline double ln(float x) {
    auto bits = std::bit_cast<uint64_t>(static_cast<double>(x));
    uint64_t shifted = bits - intervalStart;
    auto k = static_cast<double>(static_cast<int64_t>(shifted) >> 52);
    const Entry& e = table[(shifted >> (52 - tableBits)) % entries];
    double z = std::bit_cast<double>(bits - (shifted & (uint64_t{0xFFF} << 52)));
    double r = z * e.invc - 1.0;
    double w = k * ln2High + e.logcHigh;
    double series = -0.5 + r * (1.0 / 3 + r * (-0.25 + r * (0.2 + r * (-1.0 / 6 + r * (1.0 / 7)))));
    return (w + r) + ((k * ln2Low + e.logcLow) + r * r * series);
}

}  // namespace singleLog

}  // namespace kalmeron
