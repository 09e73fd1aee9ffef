#pragma once
// The one-thread page: the program's drawing gives the page its turn about
// once a frame, so that it can show the picture and take keys.

namespace kalmeron {

// The drawings counted since the last turn, and when it was.
struct FrameTurns {
    unsigned touchesSinceTurn = 0;
    double lastTurnMs = 0;
};
// The one-thread page's drawing hook (not in the threaded build); `turns`
// is its FrameTurns.
void frameTurn(void* turns);

}  // namespace kalmeron
