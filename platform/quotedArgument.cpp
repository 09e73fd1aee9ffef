/*
 * Makes untrusted bytes fit to quote inside a message. A decoder measures one character at a time,
 * the printable form walks the text with it, and the quoting cuts first and filters afterwards.
 * Lengths are therefore counted in bytes of the raw argument.
 */
#include "platform/quotedArgument.h"

namespace kalmeron {

namespace {

// The length of the well-formed UTF-8 sequence at the start of `text` (1 to
// 4), or 0: overlong forms, surrogates and code points past U+10FFFF are not.
size_t sequenceLength(std::string_view text, char32_t& codePoint) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(0);
    size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                  : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (length == 0 || length > text.size()) return 0;
    // The mask strips the length bits from the lead: E2 82 AC starts as 2, then becomes 0x82 and
    // 0x20AC.
    codePoint = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        codePoint = codePoint << 6 | (byte(i) & 0x3F);
    }
    static constexpr char32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < shortest[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

std::string printableText(std::string_view text) {
    std::string shown;
    while (!text.empty()) {
        char32_t codePoint = 0;
        size_t length = sequenceLength(text, codePoint);
        bool control = codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0);
        if (length == 0 || control) {
            shown += '?';
            // A malformed byte is passed alone, while a well-formed control goes whole: C2 85
            // gives one '?', not two.
            length = length ? length : 1;
        } else {
            shown += text.substr(0, length);
        }
        text.remove_prefix(length);
    }
    return shown;
}

std::string quotedArgument(std::string_view argument) {
    if (argument.size() <= longestQuote) return std::string("'").append(printableText(argument)).append("'");
    // Cut between characters, not inside one.
    size_t cut = longestQuote;
    while (cut > 0 && (static_cast<unsigned char>(argument[cut]) & 0xC0) == 0x80) --cut;
    // With a two-byte character at bytes 39 and 40, the cut moves back to 39 and drops it whole.
    return std::string("'").append(printableText(argument.substr(0, cut))).append("...'");
}

}  // namespace kalmeron
