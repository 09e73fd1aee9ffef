#pragma once
// Turns the text of an entry line into a single, the way the prompts read it.
#include <cstddef>
#include <string_view>

namespace kalmeron {

enum class ParseFailure { none, overflow, typeMismatch };

struct ParsedNumber {
    float value = 0;
    size_t next = 0;  // just past the number and its type suffix
    ParseFailure failure = ParseFailure::none;
};

// `line` holds 8-bit character codes; conversion starts at `position`.
ParsedNumber parseNumber(std::string_view line, size_t position);

}  // namespace kalmeron
