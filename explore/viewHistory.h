#pragma once
// The views visited, for Back, Forward and Start over: a list and where
// in it the current view is. A new view drops the views ahead of it, as a
// browser's history does.
#include <cstddef>
#include <optional>
#include <vector>

#include "explore/view.h"

namespace kalmeron {

struct ViewHistory {
    std::vector<View> views;
    size_t at = 0;
};

// The current view, if any.
const View* currentView(const ViewHistory& history);

void visit(ViewHistory& history, const View& view);

// The view moved to, or none at either end.
std::optional<View> goBack(ViewHistory& history);
std::optional<View> goForward(ViewHistory& history);

// The first view again, as a new step: Back returns to where it was.
std::optional<View> startOver(ViewHistory& history);

}  // namespace kalmeron
