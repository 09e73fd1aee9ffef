#pragma once

namespace kalmeron {

// The five parameters in the order the main sequence asks for them: each
// one's name (the renderer's variable) and the prompt that asks for it.

struct ParameterEntry {
    const char* name;
    const char* prompt;
};

namespace parameterEntry {

constexpr ParameterEntry firstStep{"firstStep", "? default=1"};
constexpr ParameterEntry x1{"x1", "-x1 ? default=2"};
constexpr ParameterEntry x2{"x2", "x2 ?-default=4"};
constexpr ParameterEntry y1{"y1", "-y1 ?default=2"};
constexpr ParameterEntry y2{"y2", "y2 ?default=4"};

constexpr ParameterEntry inOrder[5] = {firstStep, x1, x2, y1, y2};

}  // namespace parameterEntry

}  // namespace kalmeron
