// Feeds arbitrary entry lines to parseNumber and checks what must hold for any
// line: the position stays inside it, a success is a finite single, the result
// depends only on the text it consumed, and plain decimals agree with the C
// library's correctly rounded conversion.
#include "renderer/entry/parseNumber.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

using namespace kalmeron;

namespace {

constexpr size_t longestLine = 255;

[[noreturn]] void fault(const char* what) {
    std::fputs(what, stderr);
    std::fputc('\n', stderr);
    std::abort();
}

bool same(const ParsedNumber& a, const ParsedNumber& b) {
    return a.failure == b.failure && a.next == b.next &&
           (a.failure != ParseFailure::none || std::bit_cast<uint32_t>(a.value) == std::bit_cast<uint32_t>(b.value));
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The consumed text without blanks, if it is a plain decimal that strtod reads
// the same way: no suffix, at most 18 significant digits, at least one digit.
bool plainDecimal(std::string_view consumed, std::string& text) {
    text.clear();
    for (char c : consumed) {
        if (c == ' ') continue;
        text += (c == 'd' || c == 'D') ? 'e' : c;
    }
    size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    int digits = 0;
    int significant = 0;
    bool point = false;
    for (; at < text.size(); ++at) {
        if (isDigit(text[at])) {
            ++digits;
            if (significant > 0 || text[at] != '0') ++significant;
        } else if (text[at] == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0 || significant > 18) return false;
    if (at < text.size() && text[at] == 'e') {
        // strtod stops before an exponent without digits, which is exponent 0 anyway.
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        while (at < text.size() && isDigit(text[at])) ++at;
    }
    return at == text.size();
}

void checkAgainstLibrary(std::string_view line, size_t position, const ParsedNumber& result) {
    if (result.failure == ParseFailure::typeMismatch) return;
    std::string text;
    if (!plainDecimal(line.substr(position, result.next - position), text)) return;
    float expected = static_cast<float>(std::strtod(text.c_str(), nullptr));
    if (std::isinf(expected)) {
        if (result.failure != ParseFailure::overflow) fault("library overflows where parseNumber does not");
    } else if (result.failure != ParseFailure::none ||
               std::bit_cast<uint32_t>(result.value) != std::bit_cast<uint32_t>(expected)) {
        fault("plain decimal differs from the library's conversion");
    }
}

void check(std::string_view line, size_t position) {
    ParsedNumber result = parseNumber(line, position);
    if (result.next < position) fault("next before the start position");
    if (result.next > line.size()) fault("next beyond the line");
    if (result.failure == ParseFailure::none && !std::isfinite(result.value)) fault("success with a value that is not finite");
    if (!same(result, parseNumber(line, position))) fault("second call differs");
    // Nothing after the consumed text may change the outcome.
    std::string consumed(line.substr(0, result.next));
    if (!same(result, parseNumber(consumed, position))) fault("result depends on text past next");
    checkAgainstLibrary(line, position, result);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A heap copy of exactly the line, so that any read past it is caught.
    size_t length = size < longestLine ? size : longestLine;
    auto copy = std::make_unique<char[]>(length);
    std::memcpy(copy.get(), data, length);
    std::string_view line(copy.get(), length);
    check(line, 0);
    check(line, length);
    if (length > 0) {
        check(line, 1 % length);
        check(line, length / 2);
        check(line, length - 1);
        check(line, data[0] % length);
    }
    return 0;
}
