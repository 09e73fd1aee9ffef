// Any bytes through printableText, as a message would show them: nothing a
// terminal acts on comes out (no C0, DEL or C1 control, no malformed
// UTF-8), the shown text is shown as itself again, and a text with nothing
// to hide is shown as it is.
#include "platform/quotedArgument.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace kalmeron;

namespace {

[[noreturn]] void fault(const char* what) {
    std::fputs(what, stderr);
    std::fputc('\n', stderr);
    std::abort();
}

// Whether a terminal would show `text` as characters alone, checked the
// long way: each lead byte with its own count of continuation bytes, and
// the code point they make.
bool onlyCharacters(std::string_view text) {
    for (size_t at = 0; at < text.size();) {
        auto byte = static_cast<unsigned char>(text[at]);
        size_t length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : (byte >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || at + length > text.size()) return false;
        uint32_t codePoint = length == 1 ? byte : byte & (0xFF >> (length + 1));
        for (size_t i = 1; i < length; ++i) {
            auto next = static_cast<unsigned char>(text[at + i]);
            if ((next & 0xC0) != 0x80) return false;
            codePoint = codePoint << 6 | (next & 0x3F);
        }
        static constexpr uint32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (codePoint < shortest[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return false;
        if (codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0)) return false;
        at += length;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view given(reinterpret_cast<const char*>(data), size);
    std::string shown = printableText(given);
    if (!onlyCharacters(shown)) fault("something a terminal acts on was shown");
    if (shown.size() > given.size()) fault("the shown text grew");
    if (printableText(shown) != shown) fault("the shown text is not shown as itself");
    if (onlyCharacters(given) && shown != given) fault("a text with nothing to hide was changed");
    std::string quoted = quotedArgument(given);
    if (!onlyCharacters(quoted) || quoted.size() > 2 + 40 + 3) fault("a quoted argument shows too much");
    return 0;
}
