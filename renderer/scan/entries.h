#pragma once
// The five entries of a run, as the prompts read them (or a command line,
// or a view): the renderer's variables of those names.

namespace kalmeron {

struct Entries {
    float firstStep, x1, x2, y1, y2;
};

}  // namespace kalmeron
