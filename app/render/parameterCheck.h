#pragma once
// The five numbers of the command line, each taken as its prompt takes a
// typed line: the same conversion and the same refusals.
#include <string>
#include <vector>

#include "renderer/scan/entries.h"

namespace kalmeron {

struct ParameterCheck {
    bool accepted;
    Entries parameters;  // when accepted
    // When refused: one line for each refused number, naming the parameter
    // and quoting the argument (cut short when long), with the prompt's
    // message where it has one: "y2: 'abc' is not a number".
    std::vector<std::string> refusals;
};

ParameterCheck checkParameters(const std::vector<std::string>& numbers);

}  // namespace kalmeron
