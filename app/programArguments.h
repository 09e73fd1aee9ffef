#pragma once
// kalmeron's command line: the two answers every program gives, or the
// five entries to type at the prompts; anything else is refused before a
// window or the terminal is touched.
#include <cstdio>
#include <string>
#include <vector>

namespace kalmeron {

struct ProgramArguments {
    bool answered = false;  // the help, the version or a refusal was given: exit
    int status = 0;         // the exit status then
    std::vector<std::string> entries;  // to type at the prompts: none, or all five
};

// Prints the help or the version to `out` (when that fails, why goes to
// `err` and the status says so), or a one-line refusal to `err`, when that
// is what the arguments make; otherwise returns the entries to
// type, up to and including the first the prompts refuse (the user then
// types on at the prompt that answered "Redo from start").
ProgramArguments readProgramArguments(int argc, const char* const* argv, std::FILE* out, std::FILE* err);

}  // namespace kalmeron
