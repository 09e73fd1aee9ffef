#include "app/render/renderTool.h"

#include <cerrno>
#include <cstring>

#include "app/render/commandLine.h"
#include "app/render/parameterCheck.h"
#include "app/render/pictureFile.h"
#include "app/render/renderPicture.h"
#include "console/palette.h"
#include "console/runToEnding.h"
#include "platform/cores.h"
#include "platform/png/indexedPng.h"
#include "renderer/codeAddress.h"
#include "renderer/parallelScan.h"
#include "renderer/versionNotice.h"

namespace kalmeron {

namespace {

constexpr char toolName[] = "kalmeron-render";

// The report line without the CR LF before and after it.
std::string reportLine(const RunTimeError& error) {
    std::string report = errorReport(error.code, codeAddress(error.where));
    if (report.starts_with("\r\n")) report.erase(0, 2);
    if (report.ends_with("\r\n")) report.erase(report.size() - 2);
    return report;
}

void usageError(const RenderStreams& streams, const std::string& problem) {
    std::fprintf(streams.err, "%s: %s\nTry '%s --help' for more information.\n", toolName, problem.c_str(), toolName);
}

// A reader that closed the pipe early wanted no more: that is no failure
// worth a message, only a status.
bool writePicture(const Picture& picture, const std::string& path, const RenderStreams& streams) {
    std::string error;
    if (path == "-") {
        if (writeIndexedPng(streams.out, picture.attributes.data(), modeTwelvePalette(), error)) return true;
        if (error != std::strerror(EPIPE))
            std::fprintf(streams.err, "%s: cannot write the picture to standard output: %s\n", toolName, error.c_str());
        return false;
    }
    PictureFileResult result = writePictureFile(path, picture.attributes);
    if (!result.written) {
        std::fprintf(streams.err, "%s: cannot write %s: %s\n", toolName, result.name.c_str(), result.error.c_str());
        return false;
    }
    // A name the tool chose is news to the caller.
    if (path.empty()) std::fprintf(streams.out, "%s\n", result.name.c_str());
    return true;
}

}  // namespace

int runRender(const std::vector<std::string>& args, const RenderStreams& streams) {
    CommandLine line = parseCommandLine(args);
    if (line.kind == CommandLine::help) {
        std::fputs(usageText, streams.out);
        return renderStatus::done;
    }
    if (line.kind == CommandLine::version) {
        std::fprintf(streams.out, "%s %s\n%s", toolName, KALMERON_VERSION, versionNotice);
        return renderStatus::done;
    }
    if (line.kind == CommandLine::usageError) {
        usageError(streams, line.problem);
        return renderStatus::refused;
    }
    if (line.outputPath == "-" && streams.outIsTerminal) {
        usageError(streams, "standard output is a terminal: redirect it, or give -o FILE");
        return renderStatus::refused;
    }
    ParameterCheck check = checkParameters(line.numbers);
    if (!check.accepted) {
        for (const std::string& refusal : check.refusals)
            std::fprintf(streams.err, "%s: %s\n", toolName, refusal.c_str());
        return renderStatus::refused;
    }

    unsigned threads = line.threads ? line.threads : usableCores();
    ProgressBar bar{streams.err, ProgressClock::now()};
    Picture picture = renderPicture(check.parameters, threads, streams.errIsTerminal ? &bar : nullptr);
    if (picture.failure) std::fprintf(streams.err, "%s\n", reportLine(*picture.failure).c_str());
    if (!writePicture(picture, line.outputPath, streams)) return renderStatus::notWritten;
    return picture.failure ? renderStatus::runTimeError : renderStatus::done;
}

}  // namespace kalmeron
