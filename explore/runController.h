#pragma once
// The run controller: which view each run of the program is, and what a
// gesture, Back or Forward makes the next one. A platform ends the current
// run and starts the next; the controller says with which entries, and keeps
// the history and what the title or a readout says. Plain data: each
// platform holds one.
#include <optional>
#include <string>
#include <vector>

#include "explore/viewHistory.h"
#include "platform/viewGesture.h"

namespace kalmeron {

struct RunController {
    ViewHistory history;
};

// The view of a run whose accepted entries are `entries`: the history's
// current one where it is that view (its texts as they were typed), else
// the entries' own shortest texts. None before all five are in, unless a
// run for the current view is still being typed.
std::optional<View> viewOfRun(const RunController& controller, const std::vector<float>& entries);

// The entries of the next run for a gesture on the run of `entries`, the
// view visited (Back and Forward move in the history instead); none where
// the gesture leads nowhere. A zoom in past the singles' depth goes as deep
// as they allow, and no deeper.
std::optional<std::vector<std::string>> nextRunFor(RunController& controller, const ViewGesture& gesture,
                                                   const std::vector<float>& entries);

// For the title: the rates under (x, y) of the run's picture, "across 1.25,
// down -0.5"; empty where there is none.
std::string readoutFor(const RunController& controller, const std::vector<float>& entries, double x, double y);

// The first run's entries, typed for the user: the view they make is the
// history's first.
void startWith(RunController& controller, const std::vector<std::string>& entries);

}  // namespace kalmeron
