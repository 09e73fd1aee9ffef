#pragma once
// The command line of `kalmeron-render --movie`: a zoom from the five
// numbers to those after --to, or a slice of its frames, or the assembly
// of a folder of frames into the movie.
#include <optional>
#include <string>
#include <vector>

namespace kalmeron {

enum class MovieFormat { gif, mp4, webm, pngFolder };

struct MovieCommandLine {
    bool refused = false;
    bool help = false;  // -h or --help: the usage, and nothing else
    std::string problem;  // when refused: what was wrong, one line
    int frames = 0;       // 0: not given (assembly: as many as the folder holds)
    double fps = 0;       // 0: not given
    std::vector<std::string> to;       // five, or none for an assembly
    std::vector<std::string> numbers;  // five, or none for an assembly
    std::string outputPath, manifestPath, assembleFolder;
    std::optional<MovieFormat> format;      // from --format; else from the output's name
    std::optional<std::pair<int, int>> range;  // --frames-range A-B, inclusive
    unsigned threads = 0;                      // 0: one per core
    int scale = 1;
    bool quiet = false;
};

constexpr int maxFrames = 1000000;
constexpr double maxFps = 240;

// Whether the arguments ask for a movie: --movie before any "--".
bool asksForMovie(const std::vector<std::string>& args);

// `args` without the program name, --movie among them.
MovieCommandLine parseMovieCommandLine(const std::vector<std::string>& args);

// The format an output's name says: .gif, .mp4, .webm, or a folder (a name
// ending in "/", or an existing directory) of numbered PNGs.
std::optional<MovieFormat> formatOfName(const std::string& path);

const char* formatName(MovieFormat format);

extern const char movieUsageText[];

}  // namespace kalmeron
