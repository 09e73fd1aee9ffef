/*
 * Joins the entries, the report and the saved file names into one line of text.
 */
#include "app/runRecord.h"

#include "renderer/entryText.h"

namespace kalmeron {

std::string runRecordLine(const std::vector<float>& entries, std::string_view report,
                          const std::vector<std::string>& savedFiles) {
    if (report.empty()) return {};
    std::string line = "kalmeron";
    for (float entry : entries) line += " " + entryText(entry);
    line += ": ";
    line += report;
    // Two files "a" and "b" add "; saved a, b"; none add nothing.
    for (size_t i = 0; i < savedFiles.size(); ++i) line += (i == 0 ? "; saved " : ", ") + savedFiles[i];
    line += "\n";
    return line;
}

}  // namespace kalmeron
