/*
 * Turns the arguments of a zoom movie into one checked record, or into a refusal with a one-line
 * reason. A single walk sorts the arguments into numbers, flags and options with values, and
 * checks an option's value by itself with the small helpers. Checks that involve several options
 * wait until the walk is over, since options may come in any order. The format is settled before
 * the checks that depend on it, from the option or else from the output's name. The views' numbers
 * are counted here but stay text.
 */
#include "app/render/movieCommandLine.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>

#include "app/render/commandLine.h"
#include "platform/quotedArgument.h"

namespace kalmeron {

// The limits 1000000, 240 and 50 are written out here, apart from maxFrames, maxFps and the
// parser's GIF check, so a change to one of those must be made here too.
const char movieUsageText[] =
    "\n"
    "usage: kalmeron-render --movie --frames N --fps F --to FIRSTSTEP X1 X2 Y1 Y2\n"
    "           [-s N] [-t N] [-q] [--manifest FILE] [--format F] [--frames-range A-B]\n"
    "           -o OUTPUT FIRSTSTEP X1 X2 Y1 Y2\n"
    "       kalmeron-render --movie --assemble FOLDER --fps F [--frames N] -o OUTPUT\n"
    "A zoom movie from the view of the five numbers to the view after --to, in N\n"
    "frames: the width's logarithm changes evenly and the point that the zoom\n"
    "keeps in place stays put on the screen; the first step goes evenly too, as\n"
    "a whole number. Each frame is the picture of its own five numbers: the\n"
    "shortest decimals within a quarter of its pixel of its edges.\n"
    "  --frames=N       the frames, 1 to 1000000 (the first and the last are the\n"
    "                   two views themselves)\n"
    "  --fps=F          frames a second, more than 0 and at most 240 (50 for a GIF)\n"
    "  --to FIRSTSTEP X1 X2 Y1 Y2  the last frame's numbers\n"
    "  -o, --output=OUTPUT  the movie, replacing OUTPUT only once it is whole:\n"
    "                   NAME.gif an animated GIF in the 16 colours, lossless;\n"
    "                   NAME.mp4 H.264 video; NAME.webm VP9 video; NAME/ (or an\n"
    "                   existing folder) numbered PNGs frame-00000.png, ...\n"
    "  --format=F       gif, mp4, webm or png, whatever OUTPUT is called\n"
    "  --manifest=FILE  one line a frame: its number and its five numbers, which\n"
    "                   kalmeron-render draws as that frame\n"
    "  --frames-range=A-B  only frames A to B (from 0), as numbered PNGs into the\n"
    "                   folder OUTPUT: a slice for one of many machines\n"
    "  --assemble=FOLDER  the movie from a folder of numbered PNGs\n"
    "  -s, -t, -q       as for a picture; every frame is drawn at the scale\n"
    "A movie that zooms so deep that neighbouring columns or rows would get the\n"
    "same rate (the numbers are single precision) is refused, naming the frame\n"
    "and the deepest zoom possible there; nothing is written.\n";

namespace {

// Starts from a fresh record, so whatever was parsed before the refusal does not reach the caller.
MovieCommandLine refusal(std::string problem) {
    MovieCommandLine line;
    line.refused = true;
    line.problem = std::move(problem);
    return line;
}

// Takes plain digits alone: no sign, space or point. At most nine characters keep the sum at
// 999999999 or less, which fits even a 32-bit long, so the loop cannot overflow; leading zeros
// count towards the nine. On false, `value` keeps what it held.
bool parseWhole(const std::string& text, long least, long most, long& value) {
    if (text.empty() || text.size() > 9) return false;
    long number = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        number = number * 10 + (c - '0');
    }
    if (number < least || number > most) return false;
    value = number;
    return true;
}

// Letting through just digits and points keeps strtod from reading signs, exponents, hexadecimal,
// "inf" or "nan". The test of `end` then turns down "1.2.3", where strtod stops at the second
// point, and ".", where it reads nothing. Zero is refused, which leaves 0 free to mean that no
// rate was given.
bool parseFps(const std::string& text, double& fps) {
    if (text.empty() || text.size() > 20 || text.find_first_not_of("0123456789.") != std::string::npos) return false;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (*end != '\0' || !std::isfinite(value) || value <= 0 || value > maxFps) return false;
    fps = value;
    return true;
}

// Matches the lower-case words exactly; the caller turns an empty result into a refusal.
std::optional<MovieFormat> formatOfWord(const std::string& word) {
    if (word == "gif") return MovieFormat::gif;
    if (word == "mp4") return MovieFormat::mp4;
    if (word == "webm") return MovieFormat::webm;
    if (word == "png") return MovieFormat::pngFolder;
    return std::nullopt;
}

// The options that take a value, long and (for those of pictures) short.
struct ValueOption {
    const char* name;
    // 0 for an option without a short form.
    char letter;
};
// A new option needs an entry here and a branch in the parser's chain: with the entry alone it
// would be accepted and its value dropped.
constexpr ValueOption valueOptions[] = {
    {"--frames", 0}, {"--fps", 0}, {"--manifest", 0}, {"--format", 0}, {"--frames-range", 0},
    {"--assemble", 0}, {"--output", 'o'}, {"--scale", 's'}, {"--threads", 't'},
};

}  // namespace

// Looks at the bare words without pairing options with their values, so a --movie that stands as
// another option's value counts too.
bool asksForMovie(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        if (arg == "--") return false;
        if (arg == "--movie") return true;
    }
    return false;
}

// The endings are tried before the disk is asked, so an existing folder called clips.gif counts as
// a GIF unless it is written clips.gif/. A name with a final slash need not exist yet. Endings in
// mixed case, such as .Gif, are not recognised.
std::optional<MovieFormat> formatOfName(const std::string& path) {
    auto endsWith = [&](const char* ending) { return path.ends_with(ending); };
    if (endsWith(".gif") || endsWith(".GIF")) return MovieFormat::gif;
    if (endsWith(".mp4") || endsWith(".MP4")) return MovieFormat::mp4;
    if (endsWith(".webm") || endsWith(".WEBM")) return MovieFormat::webm;
    struct stat status;
    if (endsWith("/") || (stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode))) return MovieFormat::pngFolder;
    return std::nullopt;
}

const char* formatName(MovieFormat format) {
    switch (format) {
    case MovieFormat::gif: return "GIF";
    case MovieFormat::mp4: return "MP4";
    case MovieFormat::webm: return "WebM";
    case MovieFormat::pngFolder: return "folder of PNGs";
    }
    // Reached just for a value outside the enumerators.
    return "";
}

// The first problem met is the one reported. An option given twice keeps its last value, while
// loose numbers pile up and are counted at the end.
MovieCommandLine parseMovieCommandLine(const std::vector<std::string>& args) {
    MovieCommandLine line;
    bool optionsEnded = false, toGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // After "--" an argument is a number whatever it starts with.
        if (optionsEnded || !looksLikeOption(arg)) {
            line.numbers.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--movie") continue;
        if (arg == "-h" || arg == "--help") {
            // Help wins over anything that comes later and skips the checks below, so it works
            // without an output or numbers; a mistake before it is still refused.
            line.help = true;
            return line;
        }
        if (arg == "-q" || arg == "--quiet") {
            line.quiet = true;
            continue;
        }
        if (arg == "--to") {
            // The five arguments are taken as they stand, without asking looksLikeOption, so
            // negative numbers need no "--" before them.
            if (args.size() - i - 1 < 5) return refusal("--to needs five numbers, FIRSTSTEP X1 X2 Y1 Y2");
            line.to.assign(args.begin() + ptrdiff_t(i) + 1, args.begin() + ptrdiff_t(i) + 6);
            toGiven = true;
            // The loop's own ++i steps over --to itself; this steps over its five numbers.
            i += 5;
            continue;
        }
        // --name=value, --name value, -x value or -xvalue.
        std::string name = arg.substr(0, arg.find('=')), value;
        const ValueOption* option = nullptr;
        for (const ValueOption& candidate : valueOptions) {
            bool longForm = name == candidate.name;
            // A long option has '-' as its second character, so it cannot pass for a short one.
            bool shortForm = candidate.letter && arg.size() >= 2 && arg[0] == '-' && arg[1] == candidate.letter;
            if (!longForm && !shortForm) continue;
            option = &candidate;
            // The name was cut at the first '=', so a longer argument means a value is attached.
            // It may be empty, as in "--output=", which the branches below refuse.
            if (longForm && arg.size() > name.size()) {
                value = arg.substr(name.size() + 1);
            } else if (shortForm && !longForm && arg.size() > 2) {
                // The cut at '=' does not hold for short forms: "-oa=b.gif" gave the name "-oa",
                // and becomes "-o" with the value "a=b.gif".
                name = arg.substr(0, 2);
                value = arg.substr(2);
            } else {
                if (i + 1 == args.size()) return refusal("option " + quotedArgument(name) + " needs an argument");
                // The next argument is the value even if it starts with a dash; moving `i` keeps
                // the loop from reading it again.
                value = args[++i];
            }
            break;
        }
        if (!option) return refusal("unknown option " + quotedArgument(name) + " for a movie");
        // The long name stands for both forms, so "-s 2" and "--scale=2" end in the same branch.
        std::string which = option->name;
        long number = 0;
        if (which == "--frames") {
            if (!parseWhole(value, 1, maxFrames, number))
                return refusal("--frames wants a whole number from 1 to " + std::to_string(maxFrames) + ", not " +
                               quotedArgument(value));
            line.frames = static_cast<int>(number);
        } else if (which == "--fps") {
            // The 240 in the message is written out and must follow maxFps.
            if (!parseFps(value, line.fps))
                return refusal("--fps wants a number of frames a second, more than 0 and at most 240, not " +
                               quotedArgument(value));
        } else if (which == "--manifest") {
            if (value.empty()) return refusal("--manifest needs a file name");
            line.manifestPath = value;
        } else if (which == "--format") {
            line.format = formatOfWord(value);
            if (!line.format) return refusal("--format wants gif, mp4, webm or png, not " + quotedArgument(value));
        } else if (which == "--frames-range") {
            // "3-7" splits into 3 and 7. "-3" leaves an empty first part and "3-7-9" a second part
            // of "7-9", and parseWhole refuses both. Whether the range fits the movie is checked
            // after the loop, as --frames may come later.
            size_t dash = value.find('-');
            long first = 0, last = 0;
            if (dash == std::string::npos || !parseWhole(value.substr(0, dash), 0, maxFrames - 1, first) ||
                !parseWhole(value.substr(dash + 1), 0, maxFrames - 1, last) || last < first)
                return refusal("--frames-range wants two frame numbers A-B, A at most B, not " + quotedArgument(value));
            line.range = {{static_cast<int>(first), static_cast<int>(last)}};
        } else if (which == "--assemble") {
            if (value.empty()) return refusal("--assemble needs a folder");
            line.assembleFolder = value;
        } else if (which == "--output") {
            if (value.empty()) return refusal("-o needs a file name");
            line.outputPath = value;
        } else if (which == "--scale") {
            if (!parseWhole(value, 1, maxScale, number))
                return refusal("--scale wants a whole number from 1 to " + std::to_string(maxScale) + ", not " +
                               quotedArgument(value));
            line.scale = static_cast<int>(number);
        } else if (which == "--threads") {
            if (!parseWhole(value, 1, maxThreads, number))
                return refusal("--threads wants a whole number from 1 to " + std::to_string(maxThreads) + ", not " +
                               quotedArgument(value));
            line.threads = static_cast<unsigned>(number);
        }
    }

    if (line.outputPath.empty()) return refusal("a movie needs -o OUTPUT");
    if (line.outputPath == "-" && line.format == MovieFormat::pngFolder)
        return refusal("a folder of PNGs cannot go to standard output");
    // A format from --format stands, whatever the output is called.
    if (!line.format) line.format = formatOfName(line.outputPath);
    if (!line.format)
        return refusal("cannot tell the movie's format from " + quotedArgument(line.outputPath) +
                       ": name it .gif, .mp4, .webm or FOLDER/, or give --format");
    // Numbered PNGs carry no timing, so a folder does without a rate.
    if (line.fps == 0 && line.format != MovieFormat::pngFolder) return refusal("a movie needs --fps F");
    // At 50 frames a second a frame lasts exactly 2/100 s; at 60 it would last about 1.67/100 s.
    if (line.format == MovieFormat::gif && line.fps > 50)
        return refusal("a GIF shows a frame for whole hundredths of a second, and viewers slow down frames shorter "
                       "than 2/100 s: --fps at most 50 for a GIF");
    if (line.range && line.format != MovieFormat::pngFolder)
        return refusal("--frames-range writes numbered PNGs: give a folder, -o FOLDER/");

    // An assembly ends here, so that --frames stays optional for it and the demands for --to and
    // five numbers below do not apply.
    if (!line.assembleFolder.empty()) {
        if (line.format == MovieFormat::pngFolder) return refusal("--assemble makes a GIF, an MP4 or a WebM");
        if (line.range || toGiven || !line.numbers.empty() || !line.manifestPath.empty())
            return refusal("--assemble takes the frames of its folder: no numbers, --to, --manifest or "
                           "--frames-range");
        return line;
    }
    // Compares the names as typed, so two spellings of one path pass as different.
    if (line.manifestPath == line.outputPath) return refusal("--manifest and -o name the same file");
    if (line.frames == 0) return refusal("a movie needs --frames N");
    if (!toGiven) return refusal("a movie needs --to FIRSTSTEP X1 X2 Y1 Y2, its last view");
    if (line.numbers.size() != 5)
        return refusal("five numbers are needed, FIRSTSTEP X1 X2 Y1 Y2; got " + std::to_string(line.numbers.size()));
    // Frames count from 0: with --frames 10 the last is 9, so 0-9 passes and 0-10 is refused.
    if (line.range && line.range->second >= line.frames)
        return refusal("--frames-range " + std::to_string(line.range->first) + "-" +
                       std::to_string(line.range->second) + " goes past the last frame, " +
                       std::to_string(line.frames - 1));
    return line;
}

}  // namespace kalmeron
