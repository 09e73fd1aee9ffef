#pragma once
// Whether a typed line is one acceptable number: the number, or what the
// prompt answers ("Overflow", "Type mismatch", then "Redo from start").
#include <string_view>

namespace kalmeron {

struct CheckedEntry {
    enum Verdict { accepted, redo, overflow, typeMismatch } verdict;
    float value;
};

CheckedEntry checkEntry(std::string_view line);

}  // namespace kalmeron
