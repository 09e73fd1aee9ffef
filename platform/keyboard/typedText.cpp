/*
 * Decodes UTF-8 into code points, then finds each one's code page 437 code by searching a table.
 * The lead and second-byte checks also serve callers that collect a character byte by byte.
 */
#include "platform/keyboard/typedText.h"

#include "platform/cp437Unicode.h"

namespace kalmeron {

size_t utf8Length(uint8_t lead) {
    if (lead < 0x80) return 1;
    // Continuation bytes, and C0 and C1, which could only start overlong forms of ASCII.
    if (lead < 0xC2) return 0;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    if (lead < 0xF5) return 4;
    return 0;
}

bool utf8SecondByteFits(uint8_t lead, uint8_t byte) {
    uint8_t low = 0x80, high = 0xBF;
    // Shuts out overlong forms (E0, F0), surrogates (ED) and values above U+10FFFF (F4).
    switch (lead) {
    case 0xE0: low = 0xA0; break;
    case 0xED: high = 0x9F; break;
    case 0xF0: low = 0x90; break;
    case 0xF4: high = 0x8F; break;
    }
    return byte >= low && byte <= high;
}

std::u32string codePointsOf(std::string_view text) {
    std::u32string codePoints;
    size_t i = 0;
    while (i < text.size()) {
        auto lead = uint8_t(text[i]);
        size_t length = utf8Length(lead);
        if (length == 0 || i + length > text.size()) {
            ++i;
            continue;
        }
        // For length 3 the mask is 0x0F: E2 82 AC gives 2, then 0x82, then 0x20AC.
        char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
        bool wellFormed = true;
        for (size_t k = 1; k < length; ++k) {
            auto next = uint8_t(text[i + k]);
            if (k == 1 ? !utf8SecondByteFits(lead, next) : (next & 0xC0) != 0x80) wellFormed = false;
            cp = cp << 6 | (next & 0x3F);
        }
        if (!wellFormed) {
            // Skips the lead alone, so a good character inside the failed span is still found.
            ++i;
            continue;
        }
        codePoints.push_back(cp);
        i += length;
    }
    return codePoints;
}

std::optional<uint8_t> cp437FromUnicode(char32_t codePoint) {
    // Every code but NUL, so that the picture glyphs below 32 and at 127 can be typed as well.
    for (unsigned code = 1; code < 256; ++code)
        if (cp437Unicode[code] == codePoint) return uint8_t(code);
    return std::nullopt;
}

std::vector<uint8_t> cp437FromUtf8(std::string_view text) {
    std::vector<uint8_t> codes;
    // Yields at most one code per character, so the result may be empty.
    for (char32_t cp : codePointsOf(text))
        if (auto code = cp437FromUnicode(cp)) codes.push_back(*code);
    return codes;
}

}  // namespace kalmeron
