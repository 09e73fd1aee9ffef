#pragma once
// Text in code page 437, the character set the screen shows and the keys type.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace kalmeron {

// The code page 437 code that shows `codePoint`, if there is one (0 never is).
std::optional<uint8_t> cp437FromUnicode(char32_t codePoint);
// Typed text in code page 437; characters it cannot show are left out.
std::vector<uint8_t> cp437FromUtf8(std::string_view text);

}  // namespace kalmeron
