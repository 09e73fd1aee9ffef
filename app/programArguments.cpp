/*
 * Sorts the command line into three outcomes: an answer already printed (help, version or refusal)
 * with its exit status, entries to type, or nothing at all when no argument is given.
 * readProgramArguments tries the two answers first, then the number of arguments, then the entries
 * in turn; answer and refuse build the results that make main exit. The entries stay text here,
 * and checkEntry only decides where the list stops.
 */
#include "app/programArguments.h"

#include <string_view>

#include "app/common/standardStreams.h"
#include "platform/quotedArgument.h"
#include "renderer/entry/checkEntry.h"
#include "renderer/versionNotice.h"

namespace kalmeron {

namespace {

constexpr char helpText[] =
    "usage: kalmeron [FIRSTSTEP X1 X2 Y1 Y2]\n"
    "Start it from a terminal: a window opens, five numbers are asked for at\n"
    "its prompts (try 1, 2, 4, 2, 4), and the picture grows row by row. Given\n"
    "here, the five numbers are typed at the prompts for you.\n"
    "  FIRSTSTEP  the first step, rounded to an integer: 0 to 256 draw, 257 to\n"
    "             32767 draw nothing (a black picture), less than 0 ends in\n"
    "             \"Subscript out of range\", more than 32767 in \"Overflow\"\n"
    "  X1 X2      the left edge of the plane is -X1, the right edge X2\n"
    "  Y1 Y2      the top row is -Y1, the bottom row Y2\n"
    "Type in the window or in the terminal; an empty entry is 0. Ctrl+Q, the\n"
    "window's close button or Ctrl+C twice in the terminal end the run.\n"
    "Standard input and output may be redirected: each prompt then reads a line.\n"
    "  -h, --help     print this and exit\n"
    "  -V, --version  print the version and exit\n"
    "Exit status: 0 when a run ends, however it ends; 1 when no window can be\n"
    "opened (no display); 2 for a command line it does not take; 3 when the\n"
    "help or the version cannot be written to standard output.\n"
    "See kalmeron(1) for the keys and the ways a run ends.\n";

constexpr int usageStatus = 2;
constexpr int outputFailedStatus = 3;  // kalmeron-render's status for the same
constexpr int entryCount = 5;

ProgramArguments answer(int status) {
    ProgramArguments arguments;
    arguments.answered = true;
    arguments.status = status;
    return arguments;
}

ProgramArguments refuse(std::FILE* err, std::string_view problem) {
    // A string_view need not end in a null character, so its length goes along as the precision.
    std::fprintf(err, "kalmeron: %.*s. Try 'kalmeron --help'.\n", int(problem.size()), problem.data());
    return answer(usageStatus);
}

// Typed key by key: a control character would be a key of its own (Enter,
// Backspace, Ctrl+C), not part of the entry.
bool typeable(std::string_view entry) {
    // As unsigned char, the bytes from 128 up stay above 32; as a signed char they would be
    // negative and refused.
    for (unsigned char c : entry)
        if (c < 32 || c == 127) return false;
    return true;
}

// As kalmeron-render tells them apart: a minus and a letter, or two minus
// signs; -1, -.5 and -e5 are numbers.
bool looksLikeOption(std::string_view arg) {
    if (arg.size() < 2 || arg[0] != '-') return false;
    if (arg[1] == '-') return true;
    bool letter = (arg[1] >= 'a' && arg[1] <= 'z') || (arg[1] >= 'A' && arg[1] <= 'Z');
    // So -x is an option and -e5 is not; -5 has no letter and is a number already.
    return letter && std::string_view("dDeE").find(arg[1]) == std::string_view::npos;
}

}  // namespace

ProgramArguments readProgramArguments(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
    if (argc <= 1) return {};
    std::string_view arg = argv[1];
    if (argc == 2 && (arg == "--help" || arg == "-h")) {
        // The text is printed before answerPrinted runs, so its flush covers it. A reader that
        // went away gives status 3 with no message.
        return answer(answerPrinted("kalmeron", out, err, std::fputs(helpText, out) >= 0) ? 0 : outputFailedStatus);
    }
    if (argc == 2 && (arg == "--version" || arg == "-V")) {
        bool printed = std::fprintf(out, "kalmeron %s\n%s", KALMERON_VERSION, versionNotice) >= 0;
        return answer(answerPrinted("kalmeron", out, err, printed) ? 0 : outputFailedStatus);
    }
    if (argc - 1 != entryCount) {
        // The first argument that is not one of the two, or the one too many.
        bool known = arg == "--help" || arg == "-h" || arg == "--version" || arg == "-V";
        // With a known option here there are at least two arguments, since one alone was answered
        // above, so argv[2] exists: "--help 7" complains about the 7.
        if (known || looksLikeOption(arg))
            return refuse(err, "unexpected argument " + quotedArgument(argv[known ? 2 : 1]));
        return refuse(err, "give all five numbers, FIRSTSTEP X1 X2 Y1 Y2, or none (" + std::to_string(argc - 1) +
                               (argc == 2 ? " was" : " were") + " given)");
    }
    ProgramArguments arguments;
    for (int i = 1; i <= entryCount; ++i) {
        std::string_view entry = argv[i];
        if (!typeable(entry)) return refuse(err, "entry " + std::to_string(i) + " holds a control character");
        arguments.entries.emplace_back(entry);
        // Stored before it is checked, so the refused entry is the last in the list: when the
        // third is refused, three are kept, and the fourth and fifth are neither looked at nor
        // typed.
        if (checkEntry(entry).verdict != CheckedEntry::accepted) break;
    }
    return arguments;
}

}  // namespace kalmeron
