#pragma once
// A movie's frames drawn on every core and handed on in order. Small
// frames go a frame to a core (a frame's scan is too short to share out
// well); large ones one at a time, each frame's scan on every core, so
// that a few frames in memory suffice at any scale.
#include <functional>
#include <optional>
#include <vector>

#include "app/render/moviePath.h"
#include "app/render/renderPicture.h"

namespace kalmeron {

struct FrameWork {
    unsigned workers;      // frames drawn at once
    unsigned threadsEach;  // each frame's scan's threads
};

// For `threads` in all (0: every core).
FrameWork frameWorkFor(int scale, unsigned threads);

struct FramesOutcome {
    bool handedOn = true;  // false: `take` refused a frame, and the drawing stopped
    std::optional<RunTimeError> failure;  // the first frame's run-time error, if any
    int failedFrame = -1;
};

// Frames `first` to `last` of `frames`, each to `take` once, in order;
// `done` after each with the number handed on so far.
FramesOutcome drawFrames(const std::vector<FrameView>& frames, int first, int last, int scale, FrameWork work,
                         const std::function<bool(int index, const Picture& picture)>& take,
                         const std::function<void(int handedOn)>& done);

}  // namespace kalmeron
