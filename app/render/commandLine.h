#pragma once
// The command line of kalmeron-render: the options and the five numbers, as
// text still. A leading minus makes no option: -1 is a number.
#include <string>
#include <vector>

struct CommandLine {
    enum Kind { render, help, usageError } kind = render;
    std::string problem;  // for usageError: what was wrong
    unsigned threads = 0;  // 0: one per core
    std::string outputPath = "kalmeron.png";  // "-": standard output
    std::vector<std::string> numbers;  // exactly five for render
};

constexpr unsigned maxThreads = 1024;

// `args` without the program name.
CommandLine parseCommandLine(const std::vector<std::string>& args);

extern const char usageText[];
