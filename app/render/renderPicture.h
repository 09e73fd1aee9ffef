#pragma once
// The picture of five parameters, scanned without a screen: the colour
// attributes of the 640x480 visible points, as the screen would show them
// when the scan ends.
#include <cstdint>
#include <optional>
#include <vector>

#include "app/render/parameterCheck.h"
#include "app/render/progressBar.h"
#include "console/runTimeError.h"

namespace kalmeron {

struct Picture {
    std::vector<uint8_t> attributes;     // frameWidth * frameHeight, row by row; 0 where nothing was drawn
    std::optional<RunTimeError> failure;  // the run-time error that ended the scan
};

// `threads` as scanOnCores takes it. `progress` may be null.
Picture renderPicture(const PlaneParameters& parameters, unsigned threads, ProgressBar* progress);

}  // namespace kalmeron
