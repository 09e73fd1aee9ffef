#pragma once
// An argument as a message quotes it: control characters would act on the
// terminal, and a long argument would bury the message, so it is cut short.
#include <string>
#include <string_view>

namespace kalmeron {

constexpr size_t longestQuote = 40;

// 'text', or 'the first 40 characters...'; control characters shown as '?'.
std::string quotedArgument(std::string_view argument);

}  // namespace kalmeron
