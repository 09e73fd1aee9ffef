/*
 * Decodes UTF-8 in one forward pass: the lead byte fixes how many bytes to gather, and anything
 * broken costs a single byte before decoding resumes.
 */
#include "platform/keyboard/utf8.h"

namespace kalmeron {

size_t utf8Length(uint8_t lead) {
    return lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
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
        // The mask strips the length bits from the lead: for C3 A9, C3 & 1F leaves 3, and 3 << 6 |
        // 29 (hex) gives E9.
        char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
        bool wellFormed = true;
        for (size_t k = 1; k < length; ++k) {
            auto next = uint8_t(text[i + k]);
            if ((next & 0xC0) != 0x80) wellFormed = false;
            cp = cp << 6 | (next & 0x3F);
        }
        if (!wellFormed) {
            ++i;
            continue;
        }
        codePoints.push_back(cp);
        i += length;
    }
    return codePoints;
}

}  // namespace kalmeron
