#include <gtest/gtest.h>

#include "platform/quotedArgument.h"

namespace kalmeron {
namespace {

// What a terminal would act on never reaches it from a message; text stays
// as typed, in any script.
TEST(QuotedArgument, ShowsControlsAndBrokenUtf8AsQuestionMarks) {
    struct Case {
        std::string given, shown;
    } cases[] = {
        {"kalmeron-0001.png", "kalmeron-0001.png"},
        {"\x1b]0;T\a", "?]0;T?"},              // a title set: ESC and BEL
        {"no/\x1b]0;T\a\x1b[2J", "no/?]0;T??[2J"},
        {"a\tb\nc\rd\x7f", "a?b?c?d?"},        // C0 and DEL
        {"\xc2\x9b" "2J", "?2J"},              // CSI as a C1 control in UTF-8
        {"\x9b" "2J", "?2J"},                  // and as a lone byte
        {"\xc1\x81", "??"},                    // overlong 'A'
        {"\xe0\x80\xaf", "???"},               // overlong '/'
        {"\xed\xa0\x80", "???"},               // a surrogate
        {"\xf4\x90\x80\x80", "????"},          // past U+10FFFF
        {"\xe2\x82", "??"},                    // cut short
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8c\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8c\x80"},
        {std::string("a\0b", 3), "a?b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.given));
        EXPECT_EQ(printableText(c.given), c.shown);
        EXPECT_EQ(quotedArgument(c.given), "'" + c.shown + "'");
    }
}

TEST(QuotedArgument, CutsALongArgumentBetweenCharacters) {
    EXPECT_EQ(quotedArgument(std::string(41, 'x')), "'" + std::string(40, 'x') + "...'");
    EXPECT_EQ(quotedArgument(std::string(40, 'x')), "'" + std::string(40, 'x') + "'");
    // A two-byte letter across the 40th byte goes whole to the cut part.
    std::string straddling = std::string(39, 'x') + "\xc3\xa9" + "yy";
    EXPECT_EQ(quotedArgument(straddling), "'" + std::string(39, 'x') + "...'");
}

}  // namespace
}  // namespace kalmeron
