/*
 * Keeps one list and an index into it: visit cuts and appends, while Back and Forward only shift
 * the index. As long as the list has entries, the index stays below its size, and the unchecked
 * indexing relies on that.
 */
#include "explore/viewHistory.h"

namespace kalmeron {

// The pointer leads into the vector, so a later visit can leave it dangling.
const View* currentView(const ViewHistory& history) {
    return history.views.empty() ? nullptr : &history.views[history.at];
}

void visit(ViewHistory& history, const View& view) {
    // With views A, B, C and at = 1, A and B stay and the new view lands at index 2.
    if (!history.views.empty()) history.views.resize(history.at + 1);
    history.views.push_back(view);
    history.at = history.views.size() - 1;
}

std::optional<View> goBack(ViewHistory& history) {
    if (history.views.empty() || history.at == 0) return std::nullopt;
    return history.views[--history.at];
}

std::optional<View> goForward(ViewHistory& history) {
    // Adding on the left avoids size() - 1, which would wrap on an empty list.
    if (history.at + 1 >= history.views.size()) return std::nullopt;
    return history.views[++history.at];
}

std::optional<View> startOver(ViewHistory& history) {
    if (history.views.empty() || history.at == 0) return std::nullopt;
    // A copy, since visit may reallocate the vector before the return reads it.
    View first = history.views.front();
    visit(history, first);
    return first;
}

}  // namespace kalmeron
