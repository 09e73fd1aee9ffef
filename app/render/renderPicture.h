#pragma once
// The picture of five parameters, scanned without a screen on one `scale`
// times wider and higher: its rows, top to bottom, handed on as the scan
// settles them, each pixel the colour attribute the screen would show when
// the scan ends (0 where nothing was drawn).
#include <cstdint>
#include <optional>
#include <vector>

#include "app/render/parameterCheck.h"
#include "app/render/pictureRows.h"
#include "app/render/progressLine.h"
#include "console/runTimeError.h"
#include "renderer/fastScan/route.h"

namespace kalmeron {

struct RenderOutcome {
    std::optional<RunTimeError> failure;  // the run-time error that ended the scan
    bool written = false;                 // every row reached `write`; false: the output failed, the scan stopped
    std::optional<RouteChoice> route;     // the way the scan went; none where the plane failed
};

// Every row of the 640 scale x 480 scale picture goes to `write` once, in
// order, the rows after a run-time error's point black. `threads` as
// chooseRoute takes it; `progress` may be null.
RenderOutcome renderPicture(const Entries& parameters, int scale, unsigned threads, const RowWriter& write,
                            ProgressLine* progress);

// The same picture whole in memory, for checks and benchmarks of small
// scales: width * height attributes, row by row.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> attributes;
    std::optional<RunTimeError> failure;
};

Picture renderPicture(const Entries& parameters, unsigned threads, ProgressLine* progress, int scale = 1);

}  // namespace kalmeron
