#pragma once
// kalmeron-render --movie: the frames of a zoom drawn and written as a GIF,
// a video or a folder of PNGs, or a folder of frames assembled into one.
#include <string>
#include <vector>

#include "app/render/renderTool.h"

namespace kalmeron {

// `args` without the program name, --movie among them; the statuses are
// a picture's (renderStatus).
int runMovie(const std::vector<std::string>& args, const RenderStreams& streams, UnfinishedFile& unfinished);

}  // namespace kalmeron
