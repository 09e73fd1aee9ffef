#pragma once
// The five numbers of the command line, each taken as its prompt takes a
// typed line: the same conversion and the same refusals.
#include <string>
#include <vector>

struct PlaneParameters {
    float firstStep, x1, x2, y1, y2;
};

struct ParameterCheck {
    bool accepted;
    PlaneParameters parameters;  // when accepted
    // When refused: for each refused number, the prompt with the line as it
    // would stand on the screen, then the prompt's messages, one a line.
    std::string messages;
};

ParameterCheck checkParameters(const std::vector<std::string>& numbers);
