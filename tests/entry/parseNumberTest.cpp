/*
 * Table test of parseNumber, which reads a number from a line at a given position and reports a
 * failure kind, a single and the index where it stopped. Each row is built by gives or fails, and
 * one loop runs them all. The rows cover blanks, signs, exponents, rounding, radix forms and type
 * suffixes, with many pairs lying just either side of a limit.
 */
#include "renderer/entry/parseNumber.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

using namespace kalmeron;

namespace {

struct Case {
    std::string line;
    // Where reading starts. "1 2 3" read from index 1 skips the 1 and gives 23.
    size_t position;
    ParseFailure failure;
    // Compared as a bit pattern, because == would take -0 and +0 for the same value.
    uint32_t bits;  // only when the conversion succeeds
    // Index of the first character left unread, counted from the start of the line and not from
    // position: "x=12" read from 2 ends at 4.
    size_t next;
};

constexpr uint32_t bitsOf(float value) { return std::bit_cast<uint32_t>(value); }

constexpr uint32_t plusZero = 0x00000000;
constexpr uint32_t minusZero = 0x80000000;
// This is 2^-149, about 1.4e-45. Half of it, about 7.00649232162408613e-46, is where the underflow
// rows change from zero to this value.
constexpr uint32_t smallestSubnormal = 0x00000001;
// About 3.4028235e38. The rows change to overflow between 3.40282356779733642e38 and ...643e38:
// the larger one rounds, as a double, to 2^128 - 2^103, the tie above this single, which goes up
// to infinity.
constexpr uint32_t largestSingle = 0x7f7fffff;

// A row that converts. The position comes last with a default of 0, since few rows start inside
// the line.
Case gives(std::string line, uint32_t bits, size_t next, size_t position = 0) {
    return {std::move(line), position, ParseFailure::none, bits, next};
}

// A row that fails, read from index 0. The zero for bits is a filler that the loop does not
// compare, but next still counts: "1e39" overflows with all 4 characters read.
Case fails(std::string line, ParseFailure failure, size_t next) {
    return {std::move(line), 0, failure, 0, next};
}

constexpr auto overflow = ParseFailure::overflow;
constexpr auto mismatch = ParseFailure::typeMismatch;

// Turns the kind into a word, so that a failed check prints "overflow" and not a bare enum value.
const char* failureName(ParseFailure failure) {
    switch (failure) {
        case ParseFailure::none: return "none";
        case ParseFailure::overflow: return "overflow";
        case ParseFailure::typeMismatch: return "typeMismatch";
    }
    return "?";
}

// The halfway rows show two roundings in turn. Doubles near 2^24 lie 2^-28 apart, about 3.73e-9.
// In 16777217.0000000018 the fraction is under half of that, so the double is 16777217, a tie
// between singles that goes to the even 16777216. With ...0019 the double lands one step higher
// and the single is 16777218. The row ending in ...00187 has nineteen digits; its last is dropped,
// leaving ...0018 and so 16777216, although the full fraction is past the half step of about
// 1.863e-9.
TEST(ParseNumber, convertsLinesAsThePromptsReadThem) {
    // In the radix rows, values up to FFFF wrap as 16-bit integers and larger ones as 32-bit:
    // &H8000 is -32768 but &H10000 is 65536. &H7FFFFFFF gives 2147483648 because 2147483647 has no
    // single of its own. With a % suffix, a point or an exponent is a mismatch even when the value
    // is whole, as in "5.%" and "1E2%", and "1E39%" is a mismatch and not an overflow.
    const std::vector<Case> cases = {
        // No mantissa digits: zero, and a sign is dropped.
        gives("", plusZero, 0),
        gives("   ", plusZero, 3),
        gives("+", plusZero, 1),
        gives("-", plusZero, 1),
        gives(".", plusZero, 1),
        gives("E5", plusZero, 2),
        gives("-.e5", plusZero, 4),
        // Zero digits are a value and keep their sign.
        gives("-0", minusZero, 2),
        gives("-0.000", minusZero, 6),

        // Blanks are ignored before every character of the decimal form.
        gives(" 7 ", bitsOf(7), 3),
        gives("1 2", bitsOf(12), 3),
        gives("- 1 . 5 e 3", bitsOf(-1500), 11),
        gives("-1.5e3", bitsOf(-1500), 6),
        gives("-.5E1", bitsOf(-5), 5),
        gives("1d2", bitsOf(100), 3),
        gives("1E", bitsOf(1), 2),
        gives("2.5e+", bitsOf(2.5f), 5),
        gives("1e-2", bitsOf(0.01f), 4),

        // The number ends at the first character that does not fit, leaving it.
        gives("1-2", bitsOf(1), 1),
        gives("1.5.2", bitsOf(1.5f), 3),
        gives("..5", plusZero, 1),  // a second point before any digit ends it too
        gives("12abc", bitsOf(12), 2),
        gives("1,2", bitsOf(1), 1),
        gives("1 -2", bitsOf(1), 2),
        gives("+-1", plusZero, 1),
        gives("1e5.5", bitsOf(1e5f), 3),
        gives("1e+-5", bitsOf(1), 3),
        gives("5\xff", bitsOf(5), 1),
        gives("\xe9", plusZero, 0),

        // Starting inside the line.
        gives("x=12", bitsOf(12), 4, 2),
        gives("12", plusZero, 2, 2),
        gives("1 2 3", bitsOf(23), 5, 1),

        // Exponents of any length.
        fails("1e39", overflow, 4),
        fails("-1e39", overflow, 5),
        fails("1E99999", overflow, 7),
        fails("1E99999999999999999999999999999999", overflow, 34),
        gives("1E-99999", plusZero, 8),
        gives("-1E-99999", minusZero, 9),
        gives("0E99999999999999999999", plusZero, 22),
        gives("1E0000000000000000000000000000005", bitsOf(1e5f), 33),
        gives("1" + std::string(300, '0') + "E-300", bitsOf(1), 306),
        gives("0." + std::string(250, '0') + "1E251", bitsOf(1), 257),

        // Eighteen significant digits; later ones are zeros that still place the point.
        gives("1234567890123456789012", 0x6285da24, 22),
        gives("0.000000000000000000000000001234567890123456789", 0x12c3a006, 47),
        gives("340282356779733642999999E15", largestSingle, 27),
        gives("16777217.00000000187", bitsOf(16777216), 20),

        // Largest single and the first decimals past it.
        gives("3.4028235E+38", largestSingle, 13),
        gives("3.40282356779733642e38", largestSingle, 22),
        fails("3.40282356779733643e38", overflow, 22),
        fails("-3.40282356779733643e38", overflow, 23),

        // Gradual underflow.
        gives("1e-45", smallestSubnormal, 5),
        gives("1e-46", plusZero, 5),
        gives("-1e-46", minusZero, 6),
        gives("7.00649232162408613e-46", plusZero, 23),
        gives("7.00649232162408614e-46", smallestSubnormal, 23),
        gives("7.006492321624086133e-46", plusZero, 24),
        gives("1.17549435E-38", 0x00800000, 14),

        // Halfway between two singles: to even, after rounding to double first.
        gives("16777217", bitsOf(16777216), 8),
        gives("16777219", bitsOf(16777220), 8),
        gives("16777217.0000000018", bitsOf(16777216), 19),
        gives("16777217.0000000019", bitsOf(16777218), 19),

        // Radix form.
        gives("&HFF", bitsOf(255), 4),
        gives(" &hff", bitsOf(255), 5),
        gives("&HFFFF", bitsOf(-1), 6),
        gives("&H8000", bitsOf(-32768), 6),
        gives("&H10000", bitsOf(65536), 7),
        gives("&HFFFFFFFF", bitsOf(-1), 10),
        gives("&H7FFFFFFF", bitsOf(2147483648.0f), 10),
        gives("&H0000000000FF", bitsOf(255), 14),
        gives("&17", bitsOf(15), 3),
        gives("&O17", bitsOf(15), 4),
        gives("&o777", bitsOf(511), 5),
        gives("&18", bitsOf(1), 2),
        gives("&H-1", bitsOf(-1), 4),
        gives("&H-10000", bitsOf(-65536), 8),
        gives("&-17", bitsOf(-15), 4),
        gives("&H+F", bitsOf(15), 4),
        gives("&H", plusZero, 2),
        gives("&", plusZero, 1),
        gives("& H1", plusZero, 1),
        gives("&H 1", plusZero, 2),
        fails("&H100000000", overflow, 11),
        fails("&O77777777777", overflow, 13),

        // Type suffixes; the integer check comes before the range check.
        gives("5%", bitsOf(5), 2),
        gives("5 %", bitsOf(5), 3),
        gives("32767%", bitsOf(32767), 6),
        gives("-32768%", bitsOf(-32768), 7),
        fails("32768%", mismatch, 6),
        fails("-32769%", mismatch, 7),
        fails("5.5%", mismatch, 4),
        fails("5.%", mismatch, 3),
        fails("40000%", mismatch, 6),
        fails("1E2%", mismatch, 4),
        fails("1E%", mismatch, 3),
        fails("1E39%", mismatch, 5),
        fails("1234567890123456789%", mismatch, 20),
        fails("%", mismatch, 1),
        gives("40000&", bitsOf(40000), 6),
        gives("-2147483648&", bitsOf(-2147483648.0f), 12),
        fails("2147483648&", mismatch, 11),
        gives("2.5!", bitsOf(2.5f), 4),
        gives("2.5 #", bitsOf(2.5f), 5),
        gives("!", plusZero, 1),
        gives("5!x", bitsOf(5), 2),
        fails("1e39!", overflow, 5),
        gives("&HF%", bitsOf(15), 4),
        gives("&HF %", bitsOf(15), 3),
        gives("&HFFFF%", bitsOf(-1), 7),
        fails("&H10000%", mismatch, 8),
        gives("&HFFFFFFFF&", bitsOf(-1), 11),
        fails("&H%", mismatch, 3),
        fails("&H100000000%", mismatch, 12),
    };
    for (const Case& c : cases) {
        ParsedNumber result = parseNumber(c.line, c.position);
        SCOPED_TRACE("line \"" + c.line + "\" from " + std::to_string(c.position));
        // EXPECT_STREQ compares the characters; comparing the two pointers would depend on how the
        // literals are stored.
        EXPECT_STREQ(failureName(result.failure), failureName(c.failure));
        if (c.failure == ParseFailure::none) {
            EXPECT_EQ(std::bit_cast<uint32_t>(result.value), c.bits);
        }
        // Checked for failures as well, because a caller can go on from there whichever way the
        // conversion went.
        EXPECT_EQ(result.next, c.next);
    }
}

}  // namespace
