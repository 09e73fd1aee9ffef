/*
 * Turns the arguments after the program name into a CommandLine by walking them one at a time:
 * numbers are collected here, and only arguments that look like options reach getopt_long. The
 * numbers stay text, and just their count is checked. Help, version and the first error end the
 * walk at once. The walk shares optind, optarg and optopt with getopt, which are global, so two
 * parses must not run at the same time.
 */
#include "app/render/commandLine.h"

#include <getopt.h>

#include <cctype>
#include <string_view>

#include "platform/quotedArgument.h"

namespace kalmeron {

const char usageText[] =
    "usage: kalmeron-render [-s N] [-t N] [-q] [-v] [-o FILE] FIRSTSTEP X1 X2 Y1 Y2\n"
    "Renders the 640x480 picture for the five numbers, read as the prompts read\n"
    "them, and writes it as an indexed PNG in the 16 colours of the screen.\n"
    "  FIRSTSTEP  the first step, rounded to an integer: 0 to 256 draw, 257 to\n"
    "             32767 draw nothing (a black picture), less than 0 ends in\n"
    "             \"Subscript out of range\", more than 32767 in \"Overflow\"\n"
    "  X1 X2      the left edge of the plane is -X1, the right edge X2\n"
    "  Y1 Y2      the top row is -Y1, the bottom row Y2\n"
    "  -s, --scale=N    the picture of a screen N times wider and higher, N from 1\n"
    "                   to 32: 640N x 480N pixels (--scale 8: 5120 x 3840)\n"
    "  -t, --threads=N  scan on N threads, 1 to 1024 (default: one per idle core;\n"
    "                   1 scans on this thread alone)\n"
    "  -o, --output=FILE  write the picture to FILE, replacing it only once the\n"
    "                   picture is complete (- is standard output, which must\n"
    "                   not be a terminal); without -o, the next free name\n"
    "                   kalmeron-0001.png, kalmeron-0002.png, ... in the current\n"
    "                   directory, printed on standard output\n"
    "  -q, --quiet      no progress line (it is shown only on a terminal, for\n"
    "                   pictures that take more than a second)\n"
    "  -v, --verbose    tell on standard error which way the scan went (on the\n"
    "                   workers, in lanes on one thread, or the reference scan),\n"
    "                   and why\n"
    "  -h, --help       print this and exit\n"
    "  -V, --version    print the version and exit\n"
    "  --               every argument after it is a number\n"
    "Arguments that start with a minus and then no option letter, such as -1,\n"
    "-.5 or -e5, are numbers.\n"
    "Exit status: 0 done; 1 the scan ended in a run-time error (the picture\n"
    "drawn up to it is written); 2 a bad command line or a number the prompts\n"
    "would refuse (nothing is written); 3 the picture could not be written, or\n"
    "a write to standard output failed.\n";

namespace {

// A whole number of decimal digits only, 1 to `most`.
bool parseCount(const std::string& text, unsigned most, unsigned& count) {
    // Four characters at most keep the value below 10000, so it cannot overflow. Leading zeros
    // count among them: 0032 is 32, 00032 is refused.
    if (text.empty() || text.size() > 4) return false;
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value < 1 || value > most) return false;
    // Written only on success: a refused text leaves the caller's value as it was.
    count = value;
    return true;
}

CommandLine usageError(std::string problem) {
    CommandLine line;
    line.kind = CommandLine::usageError;
    line.problem = std::move(problem);
    return line;
}

// With a null flag pointer getopt_long returns the letter in the last column, so one case in the
// switch serves both spellings. The entry of zeros ends the table.
constexpr option longOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {"output", required_argument, nullptr, 'o'},
    {"threads", required_argument, nullptr, 't'},
    {"scale", required_argument, nullptr, 's'},
    {"quiet", no_argument, nullptr, 'q'},
    {"verbose", no_argument, nullptr, 'v'},
    {nullptr, 0, nullptr, 0},
};

}  // namespace

// Options are a minus and a letter, or two minus signs. Every number the
// prompts take has a digit, a point, an ampersand or a blank after its
// minus, or an exponent letter: -e5 is a number (minus zero).
bool looksLikeOption(const std::string& arg) {
    // A minus alone is no option, so as an argument of its own it lands among the numbers; as the
    // value of -o getopt takes it, and it never comes here.
    if (arg.size() < 2 || arg[0] != '-') return false;
    if (arg[1] == '-') return true;
    // isalpha is undefined for negative values, which a plain char can hold.
    bool letter = std::isalpha(static_cast<unsigned char>(arg[1]));
    return letter && std::string_view("dDeE").find(arg[1]) == std::string_view::npos;
}

CommandLine parseCommandLine(const std::vector<std::string>& args) {
    std::vector<std::string> texts;
    texts.reserve(args.size() + 1);
    texts.push_back("kalmeron-render");
    texts.insert(texts.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These point into the strings of texts, which must not grow or change from here on.
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(texts.size());

    CommandLine line;
    bool optionsEnded = false;
    // "+": getopt stops at an operand instead of looking past it, and the
    // operands are taken here before getopt sees them: it would read -4.5 as
    // the options 4, . and 5. ":": a missing argument is told apart.
    optind = 0;  // starts getopt afresh, whatever an earlier parse left
    opterr = 0;
    char* programOnly[] = {argv[0], nullptr};
    // A call with nothing to parse, so that getopt's reset is over before the loop uses optind.
    // Were it still 0, the loop would take the program name for a number.
    getopt_long(1, programOnly, "+", longOptions, nullptr);
    optind = 1;
    bool inCluster = false;  // -ab: getopt has letters of this argument left
    while (optind < argc) {
        const std::string& arg = texts[optind];
        // In -qv the first call returns q and leaves optind where it was, so the next pass comes
        // straight to getopt for the v. Testing the argument again would be wrong in the middle of
        // it.
        if (!inCluster) {
            if (optionsEnded || !looksLikeOption(arg)) {
                line.numbers.push_back(arg);
                // getopt takes up from optind at its next call, so moving it on is what hides the
                // number from it.
                ++optind;
                continue;
            }
            if (arg == "--") {
                // From here on even -q is collected as a number.
                optionsEnded = true;
                ++optind;
                continue;
            }
        }
        // Kept because optind moves by two for "-o FILE", and the messages need the argument that
        // holds the option. The indexes of texts and argv agree, since "+" also keeps getopt from
        // reordering argv.
        int before = optind;
        int c = getopt_long(argc, argv.data(), "+:hVqvo:s:t:", longOptions, nullptr);
        inCluster = optind == before;
        // For the messages: a long option is named as written, a short one by its letter.
        const std::string& taken = texts[before];
        bool longForm = taken.starts_with("--");
        // --colour=1 is named --colour; in -qz only the z is at fault, and it is named -z.
        std::string name = longForm ? taken.substr(0, taken.find('=')) : std::string("-") + char(optopt);
        switch (c) {
        case 'h':
            line.kind = CommandLine::help;
            return line;
        case 'V':
            line.kind = CommandLine::version;
            return line;
        case 'o':
            // From -o "" or --output=. An empty outputPath already means the next free name, so it
            // cannot be let through as a file name.
            if (*optarg == '\0') return usageError("-o needs a file name");
            line.outputPath = optarg;
            break;
        case 't':
            // As 0 is refused, line.threads is 0 only when the option was not given.
            if (!parseCount(optarg, maxThreads, line.threads))
                return usageError("--threads wants a whole number from 1 to " + std::to_string(maxThreads) + ", not " +
                                  quotedArgument(optarg));
            break;
        case 's': {
            // parseCount fills an unsigned; the range check makes the conversion to int below
            // exact.
            unsigned scale = 0;
            if (!parseCount(optarg, maxScale, scale))
                return usageError("--scale wants a whole number from 1 to " + std::to_string(maxScale) + ", not " +
                                  quotedArgument(optarg));
            line.scale = static_cast<int>(scale);
            break;
        }
        case 'q':
            line.quiet = true;
            break;
        case 'v':
            line.verbose = true;
            break;
        case ':':
            return usageError("option " + quotedArgument(name) + " needs an argument");
        default:
            // For --quiet=1 getopt_long sets optopt to the option's letter, for a long name it
            // does not know to 0, which tells the two apart.
            if (longForm && optopt) return usageError("option " + quotedArgument(name) + " takes no argument");
            return usageError("unknown option " + quotedArgument(name));
        }
    }
    // Only a picture to render needs the numbers: help and version have returned by now, whatever
    // else was given.
    if (line.numbers.size() != 5)
        return usageError("five numbers are needed, FIRSTSTEP X1 X2 Y1 Y2; got " + std::to_string(line.numbers.size()));
    return line;
}

}  // namespace kalmeron
