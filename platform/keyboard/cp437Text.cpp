#include "platform/keyboard/cp437Text.h"

#include "platform/cp437Unicode.h"
#include "platform/keyboard/utf8.h"

namespace kalmeron {

std::optional<uint8_t> cp437FromUnicode(char32_t codePoint) {
    // Every code but NUL, so that the picture glyphs below 32 and at 127 can be typed as well.
    for (unsigned code = 1; code < 256; ++code)
        if (cp437Unicode[code] == codePoint) return uint8_t(code);
    return std::nullopt;
}

std::vector<uint8_t> cp437FromUtf8(std::string_view text) {
    std::vector<uint8_t> codes;
    for (char32_t cp : codePointsOf(text))
        if (auto code = cp437FromUnicode(cp)) codes.push_back(*code);
    return codes;
}

}  // namespace kalmeron
