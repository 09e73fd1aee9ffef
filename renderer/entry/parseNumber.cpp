#include "renderer/entry/parseNumber.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace kalmeron {

namespace {

constexpr char blank = ' ';
constexpr int significantDigitLimit = 18;

// Decimal exponents and point shifts saturate here: far beyond anything a line
// held in memory can produce, and small enough that the sum of two never
// overflows.
constexpr int64_t exponentLimit = 1'000'000'000'000'000;

// Beyond these orders of magnitude every double is infinite or zero, so the
// text conversion is never asked about them.
constexpr int64_t largestOrder = 350;
constexpr int64_t smallestOrder = -350;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

int64_t saturate(int64_t value) {
    return value > exponentLimit ? exponentLimit : value < -exponentLimit ? -exponentLimit : value;
}

int64_t appendExponentDigit(int64_t exponent, int digit) {
    if (exponent > (exponentLimit - digit) / 10) return exponentLimit;
    return exponent * 10 + digit;
}

// A digit of the radix form, or -1.
int radixDigit(char c, unsigned radix) {
    int value = -1;
    if (isDigit(c)) value = c - '0';
    else if (upper(c) >= 'A' && upper(c) <= 'F') value = upper(c) - 'A' + 10;
    return value >= 0 && static_cast<unsigned>(value) < radix ? value : -1;
}

// What a type suffix needs of the number it ends.
struct IntegerView {
    bool isInteger = false;  // digits present, no point, no exponent
    int64_t value = 0;
};

bool suffixAccepts(char suffix, IntegerView number) {
    if (suffix == '%') return number.isInteger && number.value >= INT16_MIN && number.value <= INT16_MAX;
    if (suffix == '&') return number.isInteger && number.value >= INT32_MIN && number.value <= INT32_MAX;
    return true;
}

bool isSuffix(char c) { return c == '!' || c == '#' || c == '%' || c == '&'; }

// Takes the suffix at `next`, if any, and checks it before the range: an
// integer suffix on a non-integer is a type mismatch even when the value
// would also overflow.
ParseFailure takeSuffix(std::string_view line, size_t& next, IntegerView number) {
    if (next >= line.size() || !isSuffix(line[next])) return ParseFailure::none;
    char suffix = line[next++];
    return suffixAccepts(suffix, number) ? ParseFailure::none : ParseFailure::typeMismatch;
}

struct DecimalText {
    bool negative = false;
    bool hasDigit = false;
    bool hasPoint = false;
    bool hasExponent = false;
    uint64_t significand = 0;  // the first significant digits, at most 18
    int significantDigits = 0;
    int64_t shift = 0;          // power of ten the significand is scaled by
};

// Reads the decimal form, blanks allowed before every character, and leaves
// `at` on the first non-blank character that is not part of it.
DecimalText readDecimal(std::string_view line, size_t& at) {
    auto look = [&]() -> char {
        while (at < line.size() && line[at] == blank) ++at;
        return at < line.size() ? line[at] : '\0';
    };
    DecimalText text;
    char c = look();
    if (c == '+' || c == '-') {
        text.negative = c == '-';
        ++at;
    }
    for (c = look(); at < line.size(); c = look()) {
        if (isDigit(c)) {
            text.hasDigit = true;
            int digit = c - '0';
            if (text.significantDigits == 0 && digit == 0) {
                if (text.hasPoint) text.shift = saturate(text.shift - 1);
            } else if (text.significantDigits < significantDigitLimit) {
                text.significand = text.significand * 10 + static_cast<uint64_t>(digit);
                ++text.significantDigits;
                if (text.hasPoint) text.shift = saturate(text.shift - 1);
            } else if (!text.hasPoint) {
                // Dropped digits still move the point.
                text.shift = saturate(text.shift + 1);
            }
        } else if (c == '.' && !text.hasPoint) {
            text.hasPoint = true;
        } else {
            break;
        }
        ++at;
    }
    if (at < line.size() && (upper(c) == 'E' || upper(c) == 'D')) {
        text.hasExponent = true;
        ++at;
        bool negativeExponent = false;
        c = look();
        if (c == '+' || c == '-') {
            negativeExponent = c == '-';
            ++at;
        }
        int64_t exponent = 0;
        for (c = look(); at < line.size() && isDigit(c); c = look()) {
            exponent = appendExponentDigit(exponent, c - '0');
            ++at;
        }
        text.shift = saturate(text.shift + (negativeExponent ? -exponent : exponent));
    }
    look();
    return text;
}

IntegerView integerView(const DecimalText& text) {
    if (!text.hasDigit || text.hasPoint || text.hasExponent) return {};
    // More than 18 significant digits: at least 10^18, outside every integer range.
    if (text.shift > 0) return {true, INT64_MAX};
    auto magnitude = static_cast<int64_t>(text.significand);
    return {true, text.negative ? -magnitude : magnitude};
}

// The value rounded to the nearest double and then to single, or overflow.
ParsedNumber decimalValue(const DecimalText& text, size_t next) {
    ParsedNumber result{0.0f, next, ParseFailure::none};
    if (text.significantDigits == 0) {
        // Zero digits keep their sign; no digits at all give plain zero.
        result.value = text.negative && text.hasDigit ? -0.0f : 0.0f;
        return result;
    }
    int64_t order = text.shift + text.significantDigits - 1;
    double nearest = 0;
    if (order > largestOrder) {
        result.failure = ParseFailure::overflow;
        return result;
    }
    if (order >= smallestOrder) {
        // Exact digits and exponent, converted with correct rounding and
        // independent of the locale.
        char buffer[48];
        // 20 digits at most, then the exponent: the buffer always has room.
        char* end = std::to_chars(buffer, buffer + 24, text.significand).ptr;
        *end++ = 'e';
        end = std::to_chars(end, buffer + sizeof buffer, text.shift).ptr;
        auto converted = std::from_chars(buffer, end, nearest);
        if (converted.ec == std::errc::result_out_of_range) {
            if (order > 0) {
                result.failure = ParseFailure::overflow;
                return result;
            }
            nearest = 0;
        }
    }
    auto single = static_cast<float>(nearest);
    if (std::isinf(single)) {
        result.failure = ParseFailure::overflow;
        return result;
    }
    result.value = text.negative ? -single : single;
    return result;
}

ParsedNumber parseDecimal(std::string_view line, size_t at) {
    DecimalText text = readDecimal(line, at);
    ParseFailure suffixFailure = takeSuffix(line, at, integerView(text));
    if (suffixFailure != ParseFailure::none) return {0.0f, at, suffixFailure};
    return decimalValue(text, at);
}

// `at` is just past the ampersand; no blanks are skipped from here on.
ParsedNumber parseRadix(std::string_view line, size_t at) {
    unsigned radix = 8;
    if (at < line.size() && upper(line[at]) == 'H') {
        radix = 16;
        ++at;
    } else if (at < line.size() && upper(line[at]) == 'O') {
        ++at;
    }
    bool negative = false;
    if (at < line.size() && (line[at] == '+' || line[at] == '-')) {
        negative = line[at] == '-';
        ++at;
    }
    uint32_t accumulated = 0;
    bool hasDigit = false;
    bool tooWide = false;
    for (int digit; at < line.size() && (digit = radixDigit(line[at], radix)) >= 0; ++at) {
        hasDigit = true;
        auto d = static_cast<uint32_t>(digit);
        if (accumulated > (UINT32_MAX - d) / radix) tooWide = true;
        else if (!tooWide) accumulated = accumulated * radix + d;
    }
    if (negative) accumulated = 0u - accumulated;
    int64_t value = accumulated <= UINT16_MAX ? int64_t{static_cast<int16_t>(accumulated)}
                                              : int64_t{static_cast<int32_t>(accumulated)};
    ParseFailure suffixFailure = takeSuffix(line, at, {hasDigit && !tooWide, value});
    if (suffixFailure != ParseFailure::none) return {0.0f, at, suffixFailure};
    // Digits that need more than 32 bits have no value to give.
    if (tooWide) return {0.0f, at, ParseFailure::overflow};
    return {static_cast<float>(value), at, ParseFailure::none};
}

}  // namespace

ParsedNumber parseNumber(std::string_view line, size_t position) {
    size_t at = position;
    while (at < line.size() && line[at] == blank) ++at;
    if (at < line.size() && line[at] == '&') return parseRadix(line, at + 1);
    return parseDecimal(line, position);
}

}  // namespace kalmeron
