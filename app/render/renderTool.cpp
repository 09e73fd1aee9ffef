#include "app/render/renderTool.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "app/render/commandLine.h"
#include "app/render/parameterCheck.h"
#include "app/render/renderPicture.h"
#include "console/palette.h"
#include "console/runProgram.h"
#include "platform/png/indexedPng.h"
#include "renderer/parallelScan.h"

namespace {

constexpr char toolName[] = "kalmeron-render";

// The report line without the CR LF before and after it.
std::string reportLine(const RunTimeError& error) {
    std::string report = errorReport(error);
    if (report.starts_with("\r\n")) report.erase(0, 2);
    if (report.ends_with("\r\n")) report.erase(report.size() - 2);
    return report;
}

bool writePicture(const Picture& picture, const std::string& path, const RenderStreams& streams) {
    std::string error;
    if (path == "-") {
        if (writeIndexedPng(streams.out, picture.attributes.data(), modeTwelvePalette(), error)) return true;
        std::fprintf(streams.err, "%s: cannot write the picture to standard output: %s\n", toolName, error.c_str());
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::fprintf(streams.err, "%s: cannot write %s: %s\n", toolName, path.c_str(), std::strerror(errno));
        return false;
    }
    struct stat status;
    bool regularFile = fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode);
    bool written = writeIndexedPng(file, picture.attributes.data(), modeTwelvePalette(), error);
    if (std::fclose(file) != 0 && written) {
        written = false;
        error = std::strerror(errno);
    }
    if (!written) {
        // A broken file must not pass for a picture; a device or a pipe stays.
        if (regularFile) std::remove(path.c_str());
        std::fprintf(streams.err, "%s: cannot write %s: %s\n", toolName, path.c_str(), error.c_str());
    }
    return written;
}

}  // namespace

int runRender(const std::vector<std::string>& args, const RenderStreams& streams) {
    CommandLine line = parseCommandLine(args);
    if (line.kind == CommandLine::help) {
        std::fputs(usageText, streams.out);
        return renderStatus::done;
    }
    if (line.kind == CommandLine::usageError) {
        std::fprintf(streams.err, "%s: %s\n%s", toolName, line.problem.c_str(), usageText);
        return renderStatus::refused;
    }
    ParameterCheck check = checkParameters(line.numbers);
    if (!check.accepted) {
        std::fputs(check.messages.c_str(), streams.err);
        return renderStatus::refused;
    }

    unsigned threads = line.threads ? line.threads : defaultScanThreads();
    ProgressBar bar{streams.err, ProgressClock::now()};
    Picture picture = renderPicture(check.parameters, threads, streams.errIsTerminal ? &bar : nullptr);
    if (picture.failure) std::fprintf(streams.err, "%s\n", reportLine(*picture.failure).c_str());
    if (!writePicture(picture, line.outputPath, streams)) return renderStatus::notWritten;
    return picture.failure ? renderStatus::runTimeError : renderStatus::done;
}
