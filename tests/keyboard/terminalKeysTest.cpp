// What is typed into the terminal, as the PC keys it stands for: one table
// of reads, each with the keys it must give, read as they come and cut
// between reads anywhere.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keyboard/terminalKeys.h"

using namespace kalmeron;

namespace {

// Runs terminal bytes through TerminalKeys and compares the keys that come out with a table. Each
// row goes through keysOf, which feeds its reads in order to one decoder, and then to expectKeys,
// which compares the result key by key. The first test keeps the row's own reads; the second joins
// them and splits the text again at each allowed place. Both use the same expected keys, so a row
// has to hold however its bytes arrive.
PcKey ch(uint8_t code) { return PcKey::character(code); }
PcKey sc(uint8_t code) { return PcKey::scan(code); }

struct TerminalKeysCase {
    // Also becomes the end of the test's name, so it must not be empty, and two names may not
    // differ in punctuation or spaces alone.
    const char* name;
    std::vector<std::string> reads;  // one after the other, into one decoder
    // Must hold for the joined reads too. Reads "\x1b" and "[A" could not be a row: as read they
    // start with the Esc key, but joined and cut after the '[' they give the up key.
    std::vector<PcKey> keys;
};

// A literal is broken after a hex escape when the next character is a hex digit, as in "\xa9" "1",
// because the escape would otherwise take that digit in as well. The limit rows are built from the
// decoder's own constants and so stay at the edge if those change: stringLimit letters and then
// BEL are dropped whole, while a '1' in BEL's place is already past the limit and comes out as a
// key.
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
    {"three bytes of UTF-8", {"\xe2\x94\x80"}, {ch(0xC4)}},
    {"overlong UTF-8 is refused", {"\xc1\x81" "1\xc0\xae\xe0\x81\x81\xf0\x80\x81\x81" "2"}, {ch('1'), ch('2')}},
    {"surrogates are refused", {"\xed\xa0\x80" "1\xed\xbf\xbf" "2"}, {ch('1'), ch('2')}},
    {"past U+10FFFF is refused", {"\xf4\x90\x80\x80" "1\xf5\x80\x80\x80\xff" "2"}, {ch('1'), ch('2')}},
    {"a character cut short by another", {"\xe2\x94\xc3\xa9"}, {ch(0x82)}},
    // What the terminal says of itself, never typed as its parameters.
    {"device attributes", {"1\x1b[?62;22c\x1b[>41;354;0c\x1b[?1;2c2"}, {ch('1'), ch('2')}},
    {"a cursor report and a mode report", {"\x1b[12;40R\x1b[?2004;2$y1"}, {ch('1')}},
    {"SGR mouse reports", {"\x1b[<0;10;20M\x1b[<0;10;20m\x1b[<64;3;4M1"}, {ch('1')}},
    {"the classic mouse report's raw bytes", {"\x1b[M !!1\x1b[M\x20\xff\xc3" "2"}, {ch('1'), ch('2')}},
    {"the Linux console's function keys", {"\x1b[[A\x1b[[E1"}, {ch('1')}},
    {"keypad keys in application mode are no raw bytes", {"\x1bOM1\x1bOP2"}, {ch('1'), ch('2')}},
    {"an answer split between reads", {"1\x1b[?6", "2;2", "2c2"}, {ch('1'), ch('2')}},
    {"a key split between reads", {"\x1b[", "1;", "5D\x1b[", "A"}, {sc(scanCode::ctrlLeft), sc(scanCode::up)}},
    {"OSC up to BEL or ST", {"\x1b]11;rgb:0000/0000/0000\x07" "1\x1b]10;rgb:ffff/ffff/ffff\x1b\\" "2"},
     {ch('1'), ch('2')}},
    {"DCS, APC, PM and SOS up to ST", {"\x1bP1$r0m\x1b\\\x1b_a\x1b\\\x1b^b\x1b\\\x1bXc\x1b\\" "1"}, {ch('1')}},
    {"a string with UTF-8 in it", {"\x1b]0;caf\xc3\xa9\x07" "1"}, {ch('1')}},
    {"a string and its ST split between reads", {"\x1b]11;rgb:", "0000/0000/0000\x1b", "\\1"}, {ch('1')}},
    // Cut short: Esc starts the next sequence, a control is typed, CAN and
    // SUB cancel.
    {"Esc cuts a sequence short", {"\x1b[12\x1b[A\x1b]0;t\x1b[B"}, {sc(scanCode::up), sc(scanCode::down)}},
    {"Esc in a string, then a key", {"\x1b]0;t\x1bx"}, {ch(27), ch('x')}},
    {"a control cuts a string short and is typed", {"1\x1b]0;ab\r2\x1bP3\x7f"}, {ch('1'), ch(13), ch('2'), ch(8)}},
    {"a control cuts a sequence short and is typed", {"\x1b[1;\r"}, {ch(13)}},
    {"CAN and SUB cancel", {"\x1b[12\x18" "1\x1b]0;a\x1a" "2"}, {ch('1'), ch('2')}},
    // Bounded: past its limit a sequence is given up and the rest typed.
    {"a string past its limit", {"\x1b]" + std::string(TerminalKeys::stringLimit, 'a') + "12"}, {ch('1'), ch('2')}},
    {"a string at its limit", {"\x1b]" + std::string(TerminalKeys::stringLimit, 'a') + "\x07" "1"}, {ch('1')}},
    {"a sequence past its limit", {"\x1b[" + std::string(TerminalKeys::sequenceLimit, ';') + "5x"}, {ch('5'), ch('x')}},
    {"a sequence at its limit", {"\x1b[" + std::string(TerminalKeys::sequenceLimit, ';') + "x1"}, {ch('1')}},
};

std::vector<PcKey> keysOf(const std::vector<std::string>& reads) {
    // One decoder for all the reads, since it carries unfinished input from one to the next:
    // "\xc3" and then "\xa9" must give the single key 0x82. A new one for each call keeps cases
    // and cuts apart.
    TerminalKeys decoder;
    std::vector<PcKey> keys;
    for (const std::string& read : reads) {
        auto bytes = reinterpret_cast<const uint8_t*>(read.data());
        for (PcKey key : decoder.take({bytes, read.size()})) keys.push_back(key);
    }
    return keys;
}

// Returns void because ASSERT_EQ needs that. The sizes are compared first and a mismatch returns
// at once, which keeps expected[i] within range below.
void expectKeys(const std::vector<PcKey>& keys, const std::vector<PcKey>& expected, const std::string& where) {
    ASSERT_EQ(keys.size(), expected.size()) << where;
    for (size_t i = 0; i < keys.size(); ++i) {
        // The value alone is not enough: a key with the right value but the wrong extended flag
        // fails here.
        EXPECT_EQ(keys[i].extended, expected[i].extended) << where << ", key " << i;
        EXPECT_EQ(keys[i].value, expected[i].value) << where << ", key " << i;
    }
}

class TerminalKeysTest : public ::testing::TestWithParam<TerminalKeysCase> {};

TEST_P(TerminalKeysTest, GivesTheKeysTheBytesStandFor) {
    expectKeys(keysOf(GetParam().reads), GetParam().keys, "as read");
}

// The same bytes in two reads, cut anywhere but after an Esc (which ends a
// read as the Esc key), give the same keys.
TEST_P(TerminalKeysTest, GivesTheSameKeysWhereverTheReadsAreCut) {
    std::string all;
    for (const std::string& read : GetParam().reads) all += read;
    // From 1 to size - 1, so neither read is empty. "4\r\n" is cut at 1 and at 2, the second
    // between CR and LF.
    for (size_t cut = 1; cut < all.size(); ++cut) {
        // The byte before the cut is the last of the first read. For "\x1bx" the only cut is
        // skipped, so that row is checked by the first test alone.
        if (all[cut - 1] == '\x1b') continue;
        expectKeys(keysOf({all.substr(0, cut), all.substr(cut)}), GetParam().keys, "cut at " + std::to_string(cut));
        // A failed ASSERT_EQ leaves only expectKeys, not this test; without this line each later
        // cut would run and report too.
        if (HasFatalFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Reads, TerminalKeysTest, ::testing::ValuesIn(terminalKeysCases),
                         [](const auto& info) {
                             std::string name;
                             // GoogleTest takes only letters, digits and underscores here, so "CR
                             // LF is one Enter" becomes CR_LF_is_one_Enter.
                             for (const char* c = info.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

}  // namespace
