#pragma once
// What the user typed, as a message shows it: control characters would act
// on the terminal (retitle it, clear it), and a long argument would bury the
// message, so it is cut short.
#include <string>
#include <string_view>

namespace kalmeron {

constexpr size_t longestQuote = 40;

// `text` with each control character (C0, DEL, C1) and each byte that is not
// part of well-formed UTF-8 shown as '?'; the rest as it is.
std::string printableText(std::string_view text);

// 'text', or 'the first 40 characters...', through printableText.
std::string quotedArgument(std::string_view argument);

}  // namespace kalmeron
