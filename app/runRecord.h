#pragma once
// The line a run leaves on the terminal once it is over: the entries it was
// given, how it ended, and the files Print Screen saved. Its beginning is
// the command line that draws the same picture again.
#include <string>
#include <string_view>
#include <vector>

namespace kalmeron {

// "kalmeron 1 2 4 2 4: *Break*; saved kalmeron-0001.png" and a line break;
// empty when the run made no report (it never started).
std::string runRecordLine(const std::vector<float>& entries, std::string_view report,
                          const std::vector<std::string>& savedFiles);

}  // namespace kalmeron
