#include "renderer/entry/entryText.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "renderer/entry/checkEntry.h"

namespace kalmeron {

namespace {

bool readsBackAs(const std::string& text, float value) {
    CheckedEntry entry = checkEntry(text);
    return entry.verdict == CheckedEntry::accepted && std::bit_cast<uint32_t>(entry.value) == std::bit_cast<uint32_t>(value);
}

// `digits` significant digits, in the shorter of the exponent form and,
// where the exponent is small, the plain one: 250, not 2.5e+02.
std::string shortestForm(float value, int digits) {
    char scientific[32];
    std::snprintf(scientific, sizeof scientific, "%.*g", digits, double(value));
    int exponent = 0;
    std::sscanf(scientific, "%*[^e]e%d", &exponent);
    if (!std::strchr(scientific, 'e') || exponent < -6 || exponent > 20) return scientific;
    char plain[64];
    std::snprintf(plain, sizeof plain, "%.*f", std::max(0, digits - 1 - exponent), std::strtod(scientific, nullptr));
    std::string text = plain;
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
    }
    return text.size() < std::strlen(scientific) ? text : scientific;
}

}  // namespace

std::string entryText(float value) {
    // Digits added one by one until the prompts' own reading gives the single
    // back; nine always do for a correctly rounding reader.
    std::string text;
    for (int digits = 1; digits <= 17; ++digits) {
        text = shortestForm(value, digits);
        if (readsBackAs(text, value)) break;
    }
    return text;
}

}  // namespace kalmeron
