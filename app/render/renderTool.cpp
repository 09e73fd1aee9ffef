#include "app/render/renderTool.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "app/common/standardStreams.h"
#include "app/render/commandLine.h"
#include "app/render/movieCommandLine.h"
#include "app/render/movieTool.h"
#include "app/render/namedDescriptor.h"
#include "app/render/parameterCheck.h"
#include "app/render/pictureFile.h"
#include "app/render/pictureTexts.h"
#include "app/render/renderPicture.h"
#include "console/palette.h"
#include "console/runToEnding.h"
#include "platform/cores.h"
#include "platform/png/indexedPngStream.h"
#include "platform/quotedArgument.h"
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

// Help and version are output like any other: a failed write is an error.
int finishPrinting(const RenderStreams& streams, bool printedAll) {
    return answerPrinted(toolName, streams.out, streams.err, printedAll) ? renderStatus::done : renderStatus::notWritten;
}

// Where the picture goes, open before the scan: one of the tool's own
// descriptors (standard output for "-"), written into as it is, or a file.
struct Output {
    std::string path;
    std::optional<int> descriptor;
    std::FILE* stream = nullptr;
    std::FILE* copy = nullptr;  // of a descriptor other than 1 and 2, closed at the end
    PictureFile file;

    explicit Output(UnfinishedFile& unfinished) : file(unfinished) {}
    ~Output() {
        if (copy) std::fclose(copy);
    }
};

// "cannot write ...: why", except for a reader that closed the pipe early:
// it wanted no more, which is no failure worth a message, only a status.
void cannotWrite(const Output& output, const std::string& shownName, const std::string& error,
                 const RenderStreams& streams) {
    if (output.descriptor && error == std::strerror(EPIPE)) return;
    if (output.descriptor == 1)
        std::fprintf(streams.err, "%s: cannot write the picture to standard output: %s\n", toolName, error.c_str());
    else
        std::fprintf(streams.err, "%s: cannot write %s: %s\n", toolName, shownName.c_str(), error.c_str());
}

std::string shownName(const std::string& path) { return path.empty() ? "kalmeron-NNNN.png" : printableText(path); }

bool openOutput(Output& output, const RenderStreams& streams) {
    std::string error;
    output.descriptor = output.path == "-" ? 1 : namedDescriptor(output.path);
    if (!output.descriptor) {
        if (output.file.open(output.path, error)) {
            output.stream = output.file.stream();
            return true;
        }
    } else if (*output.descriptor == 1 || *output.descriptor == 2) {
        output.stream = *output.descriptor == 1 ? streams.out : streams.err;
        return true;
    } else {
        int copy = fcntl(*output.descriptor, F_DUPFD_CLOEXEC, 3);
        output.copy = copy >= 0 ? fdopen(copy, "wb") : nullptr;
        if (output.copy) {
            output.stream = output.copy;
            return true;
        }
        error = std::strerror(errno);
        if (copy >= 0) close(copy);
    }
    cannotWrite(output, shownName(output.path), error, streams);
    return false;
}

// Binary poured onto a terminal garbles it, whatever names the terminal:
// "-", /dev/stderr, /dev/fd/N, /dev/tty or a link to one. Told by what was
// opened, not by the name.
bool isTerminal(const Output& output, const RenderStreams& streams) {
    if (output.descriptor == 1) return streams.outIsTerminal;
    if (output.descriptor == 2) return streams.errIsTerminal;
    return isatty(fileno(output.stream)) == 1;
}

// The PNG is whole in the output's stream: it is closed and named.
bool finishOutput(Output& output, const RenderStreams& streams) {
    if (output.descriptor) {
        if (!output.copy) return true;
        bool closed = std::fclose(output.copy) == 0;
        output.copy = nullptr;
        if (!closed) cannotWrite(output, shownName(output.path), std::strerror(errno), streams);
        return closed;
    }
    std::string claimed, error;
    if (!output.file.finish(claimed, error)) {
        cannotWrite(output, shownName(output.path), error, streams);
        return false;
    }
    if (!output.path.empty()) return true;
    // A name the tool chose is news to the caller. A picture whose name is
    // lost is litter nobody knows of: it goes again, and the status says
    // that nothing was written.
    int printError = outputError(streams.out, std::fprintf(streams.out, "%s\n", claimed.c_str()) >= 0);
    if (!printError) return true;
    unlink(claimed.c_str());
    if (printError != EPIPE)
        std::fprintf(streams.err, "%s: cannot write the name %s to standard output: %s; the picture is not kept\n",
                     toolName, claimed.c_str(), std::strerror(printError));
    return false;
}

}  // namespace

int runRender(const std::vector<std::string>& args, const RenderStreams& streams, UnfinishedFile& unfinished) {
    CommandLine line = parseCommandLine(args);
    if (line.kind == CommandLine::help) {
        return finishPrinting(streams, std::fputs(usageText, streams.out) >= 0 &&
                                           std::fputs(movieUsageText, streams.out) >= 0);
    }
    if (line.kind != CommandLine::version && asksForMovie(args)) return runMovie(args, streams, unfinished);
    if (line.kind == CommandLine::version) {
        return finishPrinting(streams,
                              std::fprintf(streams.out, "%s %s\n%s", toolName, KALMERON_VERSION, versionNotice) >= 0);
    }
    if (line.kind == CommandLine::usageError) {
        usageError(streams, line.problem);
        return renderStatus::refused;
    }
    ParameterCheck check = checkParameters(line.numbers);
    if (!check.accepted) {
        for (const std::string& refusal : check.refusals)
            std::fprintf(streams.err, "%s: %s\n", toolName, refusal.c_str());
        return renderStatus::refused;
    }

    Output output(unfinished);
    output.path = line.outputPath;
    if (!openOutput(output, streams)) return renderStatus::notWritten;
    if (isTerminal(output, streams)) {
        usageError(streams, output.descriptor == 1 ? "standard output is a terminal: redirect it, or give -o FILE"
                                                   : quotedArgument(output.path) +
                                                         " is a terminal: give -o FILE, or -o - with standard output "
                                                         "redirected");
        return renderStatus::refused;
    }
    IndexedPngStream png(output.stream);
    const int width = screenSize::width * line.scale, height = screenSize::height * line.scale;
    png.begin(width, height, modeTwelvePalette(), pictureTexts(check.parameters, line.scale));
    ProgressLine progress{streams.err, streams.started, streams.errIsPlainTerminal};
    // Never into a picture that goes to standard error itself.
    bool showProgress = streams.errIsTerminal && !line.quiet && output.stream != streams.err;
    unsigned threads = line.threads ? line.threads : idleCores();
    RenderOutcome outcome = renderPicture(
        check.parameters, line.scale, threads, [&png](int, const uint8_t* row) { return png.writeRow(row); },
        showProgress ? &progress : nullptr);
    if (line.verbose && outcome.route)
        std::fprintf(streams.err, "%s: route: %s\n", toolName, routeReport(*outcome.route).c_str());
    if (outcome.failure) std::fprintf(streams.err, "%s: %s\n", toolName, reportLine(*outcome.failure).c_str());
    if (!outcome.written || !png.end()) {
        cannotWrite(output, shownName(output.path), png.error(), streams);
        return renderStatus::notWritten;
    }
    if (!finishOutput(output, streams)) return renderStatus::notWritten;
    return outcome.failure ? renderStatus::runTimeError : renderStatus::done;
}

}  // namespace kalmeron
