#include "app/render/commandLine.h"

const char usageText[] =
    "usage: kalmeron-render [--threads N] [-o FILE] FIRSTSTEP X1 X2 Y1 Y2\n"
    "Renders the 640x480 picture for the five numbers, read as the prompts read\n"
    "them, and writes it as an indexed PNG in the 16 colours of the screen.\n"
    "  --threads N  scan on N threads, 1 to 1024 (default: one per core;\n"
    "               1 is the plain sequential scan)\n"
    "  -o FILE      write the picture to FILE (default kalmeron.png; - is\n"
    "               standard output)\n"
    "  --help       print this and exit\n"
    "  --           every argument after it is a number\n"
    "Arguments that start with a minus, such as -1, are numbers unless they\n"
    "are one of the options above.\n"
    "Exit status: 0 done; 1 the scan ended in a run-time error (the picture\n"
    "drawn up to it is written); 2 a bad command line or a number the prompts\n"
    "would refuse (nothing is written); 3 the picture could not be written.\n";

namespace {

// A count of threads: decimal digits only, 1 to maxThreads.
bool parseThreads(const std::string& text, unsigned& threads) {
    if (text.empty() || text.size() > 4) return false;
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value < 1 || value > maxThreads) return false;
    threads = value;
    return true;
}

CommandLine usageError(std::string problem) {
    CommandLine line;
    line.kind = CommandLine::usageError;
    line.problem = std::move(problem);
    return line;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded) {
            line.numbers.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help") {
            line.kind = CommandLine::help;
            return line;
        } else if (arg == "--threads" || arg.starts_with("--threads=")) {
            std::string value;
            if (arg == "--threads") {
                if (i + 1 == args.size()) return usageError("--threads needs a count");
                value = args[++i];
            } else {
                value = arg.substr(arg.find('=') + 1);
            }
            if (!parseThreads(value, line.threads))
                return usageError("--threads wants a whole number from 1 to " + std::to_string(maxThreads) + ", not '" +
                                  value + "'");
        } else if (arg == "-o") {
            if (i + 1 == args.size()) return usageError("-o needs a file name");
            line.outputPath = args[++i];
            if (line.outputPath.empty()) return usageError("-o needs a file name");
        } else if (arg.starts_with("--")) {
            // No number the prompts take starts with two minus signs.
            return usageError("unknown option '" + arg + "'");
        } else {
            line.numbers.push_back(arg);
        }
    }
    if (line.numbers.size() != 5)
        return usageError("five numbers are needed, FIRSTSTEP X1 X2 Y1 Y2; got " + std::to_string(line.numbers.size()));
    return line;
}
