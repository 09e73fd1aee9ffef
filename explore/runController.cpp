/*
 * Decides which five entries the next run is started with. viewOfRun identifies the view a run
 * shows, and both the gestures and the readout begin from that answer. nextRunFor applies the
 * gesture and records the result in the history, which is the state shared by these functions;
 * startWith gives it a first view.
 */
#include "explore/runController.h"

#include "explore/gestures.h"
#include "explore/precision.h"
#include "explore/readout.h"
#include "renderer/entry/entryText.h"

namespace kalmeron {

namespace {

std::vector<std::string> textsOf(const View& view) { return {view.texts.begin(), view.texts.end()}; }

}  // namespace

std::optional<View> viewOfRun(const RunController& controller, const std::vector<float>& entries) {
    const View* current = currentView(controller.history);
    if (entries.size() < 5) return current ? std::optional<View>(*current) : std::nullopt;
    std::array<float, 5> values{entries[0], entries[1], entries[2], entries[3], entries[4]};
    // Compares the numbers, not the texts, so a match keeps the wording held in the history.
    if (current && current->values == values) return *current;
    std::array<std::string, 5> texts;
    for (size_t i = 0; i < texts.size(); ++i) texts[i] = entryText(values[i]);
    return viewOf(texts);
}

std::optional<std::vector<std::string>> nextRunFor(RunController& controller, const ViewGesture& gesture,
                                                   const std::vector<float>& entries) {
    std::optional<View> from = viewOfRun(controller, entries);
    if (!from) return std::nullopt;
    // A view typed by hand joins the history before the one it leads to.
    const View* current = currentView(controller.history);
    // Runs before the switch for Back and Forward too, so they move from the view on the screen.
    // It also takes effect when the gesture then leads nowhere. The copy in `from` stays usable
    // whatever visit does to the history.
    if (!current || current->values != from->values) visit(controller.history, *from);
    std::optional<View> next;
    switch (gesture.kind) {
    case ViewGesture::zoom:
        // When a zoom in is refused, the deepest view is taken only if its values differ from the
        // present ones; otherwise next stays empty and no run is started.
        next = zoom(*from, gesture.x, gesture.y, gesture.factor);
        // A notch past the singles' depth goes as deep as they allow.
        if (!next && gesture.factor > 1)
            if (std::optional<DeepestZoom> deepest = deepestZoom(*from, gesture.x, gesture.y);
                deepest && deepest->view.values != from->values)
                next = deepest->view;
        break;
    case ViewGesture::pan: next = pan(*from, gesture.dx, gesture.dy); break;
    case ViewGesture::box:
        // The gesture carries the drag as a start and an offset, while boxOf wants two corners.
        if (std::optional<PixelBox> box = boxOf(gesture.x, gesture.y, gesture.x + gesture.dx, gesture.y + gesture.dy))
            next = zoomToBox(*from, *box);
        break;
    case ViewGesture::back:
        // Returns directly, since passing the view on to visit below would record it as a new one.
        if (std::optional<View> back = goBack(controller.history)) return textsOf(*back);
        return std::nullopt;
    case ViewGesture::forward:
        if (std::optional<View> forward = goForward(controller.history)) return textsOf(*forward);
        return std::nullopt;
    }
    if (!next) return std::nullopt;
    visit(controller.history, *next);
    return textsOf(*next);
}

std::string readoutFor(const RunController& controller, const std::vector<float>& entries, double x, double y) {
    std::optional<View> view = viewOfRun(controller, entries);
    if (!view) return {};
    std::optional<PixelRates> rates = ratesUnder(*view, x, y);
    if (!rates) return {};
    return "across " + rates->acrossText + ", down " + rates->downText;
}

void startWith(RunController& controller, const std::vector<std::string>& entries) {
    // Anything but five entries, or texts that make no view, leaves the history untouched.
    if (entries.size() != 5) return;
    if (std::optional<View> view = viewOf({entries[0], entries[1], entries[2], entries[3], entries[4]}))
        visit(controller.history, *view);
}

}  // namespace kalmeron
