#pragma once
// A zoom movie for the page: kalmeron-render --movie's GIF, in the
// poster's instance of its own (poster.h), handed to the page the same way.
#include <string>
#include <vector>

namespace kalmeron {

// `args` as kalmeron-render --movie takes them, --movie among them, for a
// GIF (the output's name is only its format). The file is the tool's
// bytes for the same command line; the instance holds a few frames and a
// piece of the file. Returns the tool's exit status.
int drawMovie(const std::vector<std::string>& args);

}  // namespace kalmeron
