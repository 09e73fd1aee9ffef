#include "renderer/entryText.h"

#include <bit>
#include <charconv>
#include <cstdio>

#include "renderer/checkEntry.h"

namespace kalmeron {

namespace {

bool readsBackAs(const std::string& text, float value) {
    CheckedEntry entry = checkEntry(text);
    return entry.verdict == CheckedEntry::accepted && std::bit_cast<uint32_t>(entry.value) == std::bit_cast<uint32_t>(value);
}

}  // namespace

std::string entryText(float value) {
    // The shortest text that reads back under correct rounding; the prompts'
    // own reading is asked too, and more digits taken should it differ.
    char buffer[64];
    auto shortest = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, shortest.ptr);
    if (readsBackAs(text, value)) return text;
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, double(value));
        if (readsBackAs(buffer, value)) return buffer;
    }
    return text;
}

}  // namespace kalmeron
