// What is typed into the terminal, as the PC keys it stands for: one table
// of reads, each with the keys it must give.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keyboard/terminalKeys.h"

using namespace kalmeron;

namespace {

// Codes are those the PC's character set uses: Enter is ch(13), and é, which arrives as the UTF-8
// bytes C3 A9, is expected as ch(0x82).
PcKey ch(uint8_t code) { return PcKey::character(code); }
PcKey sc(uint8_t code) { return PcKey::scan(code); }

struct TerminalKeysCase {
    const char* name;
    std::vector<std::string> reads;  // one after the other, into one decoder
    std::vector<PcKey> keys;
};

// Some literals are split, as in "\xa9" "1", because a hex escape takes in every hex digit that
// follows it; unsplit, the 1 would become part of the escape.
const TerminalKeysCase terminalKeysCases[] = {
    {"characters as they are", {"1.5e3"}, {ch('1'), ch('.'), ch('5'), ch('e'), ch('3')}},
    // The terminal maps Enter's CR to LF; a raw CR, and CR LF, are one Enter.
    {"Enter as LF", {"4\n"}, {ch('4'), ch(13)}},
    {"Enter as CR", {"4\r"}, {ch('4'), ch(13)}},
    {"CR LF is one Enter", {"4\r\n5\n\n"}, {ch('4'), ch(13), ch('5'), ch(13), ch(13)}},
    {"CR LF split between reads", {"4\r", "\n"}, {ch('4'), ch(13)}},
    {"Backspace as DEL or BS", {"1\x7f\b"}, {ch('1'), ch(8), ch(8)}},
    {"control keys stay control codes", {"\x05\x15\x12"}, {ch(5), ch(21), ch(18)}},
    {"cursor keys", {"\x1b[D\x1b[C\x1b[H\x1b[F\x1bOH\x1bOF"},
     {sc(scanCode::left), sc(scanCode::right), sc(scanCode::home), sc(scanCode::end), sc(scanCode::home),
      sc(scanCode::end)}},
    {"the editing block", {"\x1b[2~\x1b[3~\x1b[1~\x1b[4~\x1b[7~\x1b[8~"},
     {sc(scanCode::insert), sc(scanCode::del), sc(scanCode::home), sc(scanCode::end), sc(scanCode::home),
      sc(scanCode::end)}},
    {"with Ctrl", {"\x1b[1;5D\x1b[1;5C\x1b[1;5F\x1b[3;5~"},
     {sc(scanCode::ctrlLeft), sc(scanCode::ctrlRight), sc(scanCode::ctrlEnd), sc(scanCode::ctrlDelete)}},
    {"with Shift only: the plain key", {"\x1b[1;2D"}, {sc(scanCode::left)}},
    {"a lone Esc", {"1\x1b"}, {ch('1'), ch(27)}},
    {"Esc, then a key", {"\x1bx"}, {ch(27), ch('x')}},
    {"sequences of keys the PC lacks are dropped whole", {"\x1b[15~1\x1b[200~2"}, {ch('1'), ch('2')}},
    {"a sequence cut off is dropped", {"\x1b[1;"}, {}},
    {"UTF-8 in code page 437", {"\xc3\xa9\xce\xb1"}, {ch(0x82), ch(0xE0)}},
    {"UTF-8 split between reads", {"\xc3", "\xa9" "1"}, {ch(0x82), ch('1')}},
    {"characters code page 437 lacks are left out", {"\xe2\x82\xac" "1"}, {ch('1')}},
    {"broken UTF-8 is skipped", {"\xa9" "1\xc3" "2"}, {ch('1'), ch('2')}},
};

class TerminalKeysTest : public ::testing::TestWithParam<TerminalKeysCase> {};

TEST_P(TerminalKeysTest, GivesTheKeysTheBytesStandFor) {
    const TerminalKeysCase& c = GetParam();
    // One decoder serves all reads of a case, since it must remember what a read left open: "4\r"
    // and then "\n" is a single Enter, and C3 and then A9 a single é.
    TerminalKeys decoder;
    std::vector<PcKey> keys;
    for (const std::string& read : c.reads) {
        auto bytes = reinterpret_cast<const uint8_t*>(read.data());
        for (PcKey key : decoder.take({bytes, read.size()})) keys.push_back(key);
    }
    // Stops the test on a mismatch, because the loop below indexes c.keys by the size of keys and
    // would run past its end if the decoder gave too many. A row with no keys passes only if
    // nothing came out.
    ASSERT_EQ(keys.size(), c.keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i].extended, c.keys[i].extended) << "key " << i;
        EXPECT_EQ(keys[i].value, c.keys[i].value) << "key " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Reads, TerminalKeysTest, ::testing::ValuesIn(terminalKeysCases),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so "CR LF
                             // is one Enter" becomes CR_LF_is_one_Enter. Two rows whose names
                             // differ only in punctuation would clash. The cast below keeps
                             // isalnum from being given a negative char.
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

}  // namespace
