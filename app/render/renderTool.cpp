#include "app/render/renderTool.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "app/render/commandLine.h"
#include "app/render/namedDescriptor.h"
#include "app/render/parameterCheck.h"
#include "app/render/pictureFile.h"
#include "app/render/renderPicture.h"
#include "console/palette.h"
#include "console/runToEnding.h"
#include "platform/cores.h"
#include "platform/png/indexedPng.h"
#include "renderer/codeAddress.h"
#include "renderer/fastScan/parallelScan.h"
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

// What was printed on standard output reached it: 0, or the error number.
int printed(const RenderStreams& streams, bool printedAll) {
    int error = printedAll ? 0 : errno;
    if (std::fflush(streams.out) != 0 && !error) error = errno;
    if (!error && std::ferror(streams.out)) error = EIO;
    return error;
}

// Help and version are output like any other: a failed write is an error.
int finishPrinting(const RenderStreams& streams, bool printedAll) {
    int error = printed(streams, printedAll);
    if (!error) return renderStatus::done;
    if (error != EPIPE)
        std::fprintf(streams.err, "%s: cannot write to standard output: %s\n", toolName, std::strerror(error));
    return renderStatus::notWritten;
}

// Into one of the tool's own descriptors (standard output for "-"). A
// reader that closed the pipe early wanted no more: that is no failure
// worth a message, only a status.
bool writeToDescriptor(const Picture& picture, int descriptor, const std::string& path, const RenderStreams& streams) {
    std::string error;
    std::FILE* out = descriptor == 1 ? streams.out : descriptor == 2 ? streams.err : nullptr;
    bool written = false;
    if (out) {
        written = writeIndexedPng(out, picture.attributes.data(), modeTwelvePalette(), error);
    } else {
        int copy = fcntl(descriptor, F_DUPFD_CLOEXEC, 3);
        std::FILE* own = copy >= 0 ? fdopen(copy, "wb") : nullptr;
        if (!own) {
            error = std::strerror(errno);
            if (copy >= 0) close(copy);
        } else {
            written = writeIndexedPng(own, picture.attributes.data(), modeTwelvePalette(), error);
            if (std::fclose(own) != 0 && written) {
                written = false;
                error = std::strerror(errno);
            }
        }
    }
    if (written) return true;
    if (error == std::strerror(EPIPE)) return false;
    if (descriptor == 1)
        std::fprintf(streams.err, "%s: cannot write the picture to standard output: %s\n", toolName, error.c_str());
    else
        std::fprintf(streams.err, "%s: cannot write %s: %s\n", toolName, path.c_str(), error.c_str());
    return false;
}

bool writePicture(const Picture& picture, const std::string& path, const RenderStreams& streams,
                  UnfinishedFile& unfinished) {
    std::optional<int> descriptor = path == "-" ? 1 : namedDescriptor(path);
    if (descriptor) return writeToDescriptor(picture, *descriptor, path, streams);
    PictureFileResult result = writePictureFile(path, picture.attributes, unfinished);
    if (!result.written) {
        std::fprintf(streams.err, "%s: cannot write %s: %s\n", toolName, result.name.c_str(), result.error.c_str());
        return false;
    }
    if (!path.empty()) return true;
    // A name the tool chose is news to the caller. A picture whose name is
    // lost is litter nobody knows of: it goes again, and the status says
    // that nothing was written.
    int error = printed(streams, std::fprintf(streams.out, "%s\n", result.name.c_str()) >= 0);
    if (!error) return true;
    unlink(result.name.c_str());
    if (error != EPIPE)
        std::fprintf(streams.err, "%s: cannot write the name %s to standard output: %s; the picture is not kept\n",
                     toolName, result.name.c_str(), std::strerror(error));
    return false;
}

}  // namespace

int runRender(const std::vector<std::string>& args, const RenderStreams& streams, UnfinishedFile& unfinished) {
    CommandLine line = parseCommandLine(args);
    if (line.kind == CommandLine::help) {
        return finishPrinting(streams, std::fputs(usageText, streams.out) >= 0);
    }
    if (line.kind == CommandLine::version) {
        return finishPrinting(streams,
                              std::fprintf(streams.out, "%s %s\n%s", toolName, KALMERON_VERSION, versionNotice) >= 0);
    }
    if (line.kind == CommandLine::usageError) {
        usageError(streams, line.problem);
        return renderStatus::refused;
    }
    if ((line.outputPath == "-" || namedDescriptor(line.outputPath) == 1) && streams.outIsTerminal) {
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
    if (picture.failure) std::fprintf(streams.err, "%s: %s\n", toolName, reportLine(*picture.failure).c_str());
    if (!writePicture(picture, line.outputPath, streams, unfinished)) return renderStatus::notWritten;
    return picture.failure ? renderStatus::runTimeError : renderStatus::done;
}

}  // namespace kalmeron
