#include "renderer/entryText.h"

#include <bit>
#include <cstdint>
#include <cstdio>

#include "renderer/checkEntry.h"

namespace kalmeron {

namespace {

bool readsBackAs(const char* text, float value) {
    CheckedEntry entry = checkEntry(text);
    return entry.verdict == CheckedEntry::accepted && std::bit_cast<uint32_t>(entry.value) == std::bit_cast<uint32_t>(value);
}

}  // namespace

std::string entryText(float value) {
    // Digits added one by one until the prompts' own reading gives the single
    // back; nine always do for a correctly rounding reader.
    char buffer[32];
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, double(value));
        if (readsBackAs(buffer, value)) break;
    }
    return buffer;
}

}  // namespace kalmeron
