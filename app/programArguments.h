#pragma once
// kalmeron takes no arguments but the two every program answers; anything
// else is refused before a window or the terminal is touched.
#include <cstdio>

namespace kalmeron {

// For a run with arguments (argc > 1): prints the help or the version to
// `out`, or a one-line refusal to `err`, and returns the exit status.
int answerArguments(int argc, const char* const* argv, std::FILE* out, std::FILE* err);

}  // namespace kalmeron
