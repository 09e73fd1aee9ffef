#pragma once
// What the keyboards type, from UTF-8 (the window's and the page's text,
// the terminal's bytes) to code page 437, the character set the screen
// shows and the keys type. Only well-formed UTF-8 is a character: no
// overlong form, no surrogate, nothing past U+10FFFF.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kalmeron {

// How many bytes the character that `lead` starts has: 1 to 4, or 0 when
// `lead` starts none (a continuation byte, C0 and C1, which could only
// start overlong forms, or F5 to FF, past U+10FFFF).
size_t utf8Length(uint8_t lead);

// Whether `byte` may follow `lead` (of a character of 2 to 4 bytes) as its
// second byte. Its range is narrower than the continuation bytes' after E0
// and F0 (overlong forms), ED (surrogates) and F4 (past U+10FFFF); later
// bytes are any continuation byte.
bool utf8SecondByteFits(uint8_t lead, uint8_t byte);

// The characters of `text`, in order. A byte that does not start a whole,
// well-formed character is skipped alone, so a broken sequence loses only
// itself.
std::u32string codePointsOf(std::string_view text);

// The code page 437 code that shows `codePoint`, if there is one (0 never is).
std::optional<uint8_t> cp437FromUnicode(char32_t codePoint);
// Typed text in code page 437; characters it cannot show are left out.
std::vector<uint8_t> cp437FromUtf8(std::string_view text);

}  // namespace kalmeron
