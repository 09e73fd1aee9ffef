#include "app/programArguments.h"

#include <string_view>

#include "renderer/versionNotice.h"

namespace kalmeron {

namespace {

constexpr char helpText[] =
    "usage: kalmeron\n"
    "Start it from a terminal: a window opens, five numbers are asked for at\n"
    "its prompts (try 1, 2, 4, 2, 4), and the picture grows row by row.\n"
    "Standard input and output may be redirected: each prompt then reads a line.\n"
    "  -h, --help     print this and exit\n"
    "  -V, --version  print the version and exit\n"
    "See kalmeron(1) for the keys and the ways a run ends.\n";

constexpr int usageStatus = 2;

}  // namespace

int answerArguments(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
    std::string_view arg = argv[1];
    if (argc == 2 && (arg == "--help" || arg == "-h")) {
        std::fputs(helpText, out);
        return std::fflush(out) == 0 ? 0 : 1;
    }
    if (argc == 2 && (arg == "--version" || arg == "-V")) {
        std::fprintf(out, "kalmeron %s\n%s", KALMERON_VERSION, versionNotice);
        return std::fflush(out) == 0 ? 0 : 1;
    }
    // The first argument that is not one of the two, or the one too many.
    bool known = arg == "--help" || arg == "-h" || arg == "--version" || arg == "-V";
    std::fprintf(err, "kalmeron: unexpected argument '%.40s'. Try 'kalmeron --help'.\n", argv[known ? 2 : 1]);
    return usageStatus;
}

}  // namespace kalmeron
