// UTF-8 as the keyboards decode it: well-formed characters at the edges of
// each length and range, and every kind of ill-formed byte skipped alone.
#include <gtest/gtest.h>

#include <string>

#include "platform/keyboard/typedText.h"

using namespace kalmeron;

namespace {

// Decodes each row's bytes in one call to codePointsOf and compares the whole result with the
// expected code points. Ill-formed bytes leave no mark in that result, so the letters placed
// between them show that decoding picks up again right after.
struct Utf8Case {
    const char* name;
    std::string bytes;
    std::u32string codePoints;
};

// Literals are broken before a, b and c because these are hex digits and would join the escape in
// front. In "a character cut short" the first character is cut off by the 'a' and the second by
// the end of the text, which leaves only the 'a'.
const Utf8Case utf8Cases[] = {
    {"one to four bytes", "A\xc3\xa9\xe2\x94\x80\xf0\x9f\x98\x80", U"A\u00e9\u2500\U0001F600"},
    {"the edges of each length", "\x7f\xc2\x80\xdf\xbf\xe0\xa0\x80\xef\xbf\xbf\xf0\x90\x80\x80\xf4\x8f\xbf\xbf",
     U"\u007f\u0080\u07ff\u0800\uffff\U00010000\U0010FFFF"},
    {"either side of the surrogates", "\xed\x9f\xbf\xee\x80\x80", U"\ud7ff\ue000"},
    {"overlong forms", "\xc0\x80\xc1\x81" "a\xe0\x80\x80\xe0\x9f\xbf" "b\xf0\x80\x80\x80\xf0\x8f\xbf\xbf" "c", U"abc"},
    {"surrogates", "\xed\xa0\x80" "a\xed\xbf\xbf" "b", U"ab"},
    {"past U+10FFFF", "\xf4\x90\x80\x80" "a\xf5\x80\x80\x80\xf7\xbf\xbf\xbf\xf8\x88\x80\x80\x80\xff" "b", U"ab"},
    {"stray continuation bytes", "\x80" "a\xbf" "b", U"ab"},
    {"a character cut short", "\xe2\x94" "a\xf0\x9f\x98", U"a"},
    {"a lead in place of a continuation byte", "\xc3\xc3\xa9", U"\u00e9"},
};

class Utf8Test : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Test, DecodesWellFormedCharactersAlone) {
    EXPECT_EQ(codePointsOf(GetParam().bytes), GetParam().codePoints);
}

INSTANTIATE_TEST_SUITE_P(Texts, Utf8Test, ::testing::ValuesIn(utf8Cases), [](const auto& info) {
    std::string name;
    for (const char* c = info.param.name; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
});

}  // namespace
