#pragma once
// The few control sequences the program sends to the terminal it started in.
#include <string_view>

namespace kalmeron {

namespace terminalCode {
constexpr std::string_view clear = "\x1b[H\x1b[2J";
constexpr std::string_view hideCursor = "\x1b[?25l";
constexpr std::string_view showCursor = "\x1b[?25h";
constexpr std::string_view home = "\x1b[H";
// From the top left to the end of the screen: what the program wrote there.
constexpr std::string_view eraseFromHome = "\x1b[H\x1b[J";
}  // namespace terminalCode

}  // namespace kalmeron
