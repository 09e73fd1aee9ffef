#pragma once
// UTF-8 decoding, for what the keyboards type: the window's and the page's
// text, the terminal's bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kalmeron {

// How many bytes the character that `lead` starts has: 1 to 4, or 0 when
// `lead` starts none (a continuation byte, or no UTF-8 lead at all).
size_t utf8Length(uint8_t lead);

// The characters of `text`, in order. A byte that does not start a whole,
// well-formed character is skipped alone, so a broken sequence loses only
// itself.
std::u32string codePointsOf(std::string_view text);

}  // namespace kalmeron
