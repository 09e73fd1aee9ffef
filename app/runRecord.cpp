#include "app/runRecord.h"

#include <cstdlib>

#include "platform/quotedArgument.h"
#include "renderer/entry/entryText.h"

namespace kalmeron {

namespace {

bool plainInShell(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("_-+./:=,@%").find(c) != std::string_view::npos;
}

// As it pastes: quoted unless every byte means itself to the shell. A control
// byte would act on the terminal: shown as '?', as the messages show it.
std::string shellWord(std::string_view word) {
    bool plain = !word.empty();
    for (char c : word) plain = plain && plainInShell(c);
    if (plain) return std::string(word);
    std::string quoted = "'";
    for (char c : printableText(word)) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

std::string startedAs(const char* argv0) {
    const char* launcher = std::getenv("KALMERON_STARTED_AS");
    if (launcher && *launcher) return shellWord(launcher);
    return shellWord(argv0 && *argv0 ? argv0 : "kalmeron");
}

std::string runRecordLine(std::string_view command, const SdlPlatform::RunRecord& record) {
    if (record.report.empty()) return {};
    std::string line(command);
    for (float entry : record.entries) line.append(" ").append(entryText(entry));
    line += ": ";
    // The finished picture waits for its key, and the break is one of the
    // ways to give it: the picture was not cut short.
    if (record.pictureDone && record.report == "*Break*") line += "done; ended with ";
    line += record.report;
    if (!record.cause.empty()) line += " (" + record.cause + ")";
    for (size_t i = 0; i < record.savedFiles.size(); ++i)
        line += (i == 0 ? "; saved " : ", ") + record.savedFiles[i];
    line += "\n";
    return line;
}

}  // namespace kalmeron
