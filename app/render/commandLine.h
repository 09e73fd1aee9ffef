#pragma once
// The command line of kalmeron-render: the options and the five numbers, as
// text still. An argument that starts with a minus and then no option
// letter is a number: -1, -.5, -&H4 and -e5.
#include <string>
#include <vector>

#include "renderer/scan/screenSize.h"

namespace kalmeron {

struct CommandLine {
    enum Kind { render, help, version, usageError } kind = render;
    std::string problem;  // for usageError: what was wrong, one line
    unsigned threads = 0;  // 0: one per idle core
    int scale = 1;  // the screen scale times wider and higher: a picture of 640 scale x 480 scale
    bool quiet = false;  // no progress line
    bool verbose = false;  // the scan's route, and why, on standard error
    std::string outputPath;  // empty: the next free kalmeron-NNNN.png; "-": standard output
    std::vector<std::string> numbers;  // exactly five for render
};

constexpr unsigned maxThreads = 1024;
constexpr int maxScale = screenSize::maxScale;

// `args` without the program name.
CommandLine parseCommandLine(const std::vector<std::string>& args);

extern const char usageText[];

// An option rather than a number: -x or --x, but not -1, -.5 or -e5.
bool looksLikeOption(const std::string& arg);

}  // namespace kalmeron
