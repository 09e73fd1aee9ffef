// The exploring rules for the page's JavaScript (platform/web/exploreRules.js):
// views go in as their five texts joined by commas, as in a link, and
// answers come back as JSON in memory the caller frees.
#include <emscripten/emscripten.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "explore/gestures.h"
#include "explore/precision.h"
#include "explore/readout.h"
#include "explore/shortestDecimal.h"

using namespace kalmeron;

namespace {

// Splits the link without judging the fields; viewOf decides whether the prompts take them.
std::optional<View> viewOfLink(std::string_view link) {
    std::array<std::string, 5> texts;
    size_t at = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
        size_t comma = link.find(',', at);
        // A comma must be there after each of the first four fields and must be missing after the
        // fifth, so four fields fail and so do six. With "1,2,3,4" the search at i = 3 finds no
        // comma and the link is refused.
        if ((comma == std::string_view::npos) != (i == texts.size() - 1)) return std::nullopt;
        texts[i] = std::string(link.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at));
        // On the last pass comma is npos and the sum wraps to 0, which nothing reads because the
        // loop ends there.
        at = comma + 1;
    }
    return viewOf(texts);
}

// Entries hold digits, signs, points and letters: nothing JSON escapes.
std::string quoted(const std::string& text) { return "\"" + text + "\""; }

std::string jsonOf(const std::optional<View>& view) {
    if (!view) return "null";
    std::string json = "[";
    // A size above 1 means a text already follows the bracket, so commas fall only between texts.
    for (const std::string& text : view->texts) json += (json.size() > 1 ? "," : "") + quoted(text);
    return json + "]";
}

std::string number(double value) {
    char text[40];
    // Seventeen significant digits let a double be read back exactly. The longest finite result,
    // such as -1.7976931348623157e+308, takes 24 characters and fits the array.
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

char* answer(const std::string& json) {
    // From malloc, so that the caller can release it with free; the extra byte holds the closing
    // zero. A failed allocation gives a null pointer, which is different from the text "null".
    char* copy = static_cast<char*>(std::malloc(json.size() + 1));
    if (copy) std::memcpy(copy, json.c_str(), json.size() + 1);
    return copy;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE char* exploreZoom(const char* link, double x, double y, double factor) {
    std::optional<View> view = viewOfLink(link);
    // A refused link and a zoom that gives no view both come back as the text "null", so the page
    // cannot tell them apart.
    return answer(jsonOf(view ? zoom(*view, x, y, factor) : std::nullopt));
}

EMSCRIPTEN_KEEPALIVE char* explorePan(const char* link, double dx, double dy) {
    std::optional<View> view = viewOfLink(link);
    return answer(jsonOf(view ? pan(*view, dx, dy) : std::nullopt));
}

EMSCRIPTEN_KEEPALIVE char* exploreBoxOf(double fromX, double fromY, double toX, double toY) {
    std::optional<PixelBox> box = boxOf(fromX, fromY, toX, toY);
    if (!box) return answer("null");
    return answer("{\"left\":" + number(box->left) + ",\"top\":" + number(box->top) + ",\"width\":" +
                  number(box->width) + ",\"height\":" + number(box->height) + "}");
}

EMSCRIPTEN_KEEPALIVE char* exploreBox(const char* link, double fromX, double fromY, double toX, double toY) {
    std::optional<View> view = viewOfLink(link);
    // The corners go through boxOf as in exploreBoxOf, so the page passes raw corners here, not
    // the box it got from there.
    std::optional<PixelBox> box = boxOf(fromX, fromY, toX, toY);
    return answer(jsonOf(view && box ? zoomToBox(*view, *box) : std::nullopt));
}

EMSCRIPTEN_KEEPALIVE char* exploreReadout(const char* link, double x, double y) {
    std::optional<View> view = viewOfLink(link);
    if (!view) return answer("null");
    std::string json = "{\"ranges\":" + quoted(rangesText(*view));
    // The ranges are there for any link that parses, but these four fields come together or not at
    // all: a caller must check for them before use.
    if (std::optional<PixelRates> rates = ratesUnder(*view, x, y)) {
        json += ",\"column\":" + std::to_string(rates->column) + ",\"row\":" + std::to_string(rates->row) +
                ",\"across\":" + quoted(rates->acrossText) + ",\"down\":" + quoted(rates->downText);
    }
    return answer(json + "}");
}

EMSCRIPTEN_KEEPALIVE char* exploreDeepest(const char* link, double x, double y) {
    std::optional<View> view = viewOfLink(link);
    std::optional<DeepestZoom> deepest = view ? deepestZoom(*view, x, y) : std::nullopt;
    if (!deepest) return answer("null");
    return answer("{\"factor\":" + number(deepest->factor) + ",\"texts\":" + jsonOf(deepest->view) + "}");
}

EMSCRIPTEN_KEEPALIVE int exploreDistinct(const char* link) {
    std::optional<View> view = viewOfLink(link);
    // Gives 0 for a refused link as well as for a view whose neighbours are not distinct. A plain
    // int, so there is nothing to free.
    return view && neighboursDistinct(*view);
}

EMSCRIPTEN_KEEPALIVE char* exploreShortest(double target, double tolerance) {
    std::optional<TypedNumber> found = shortestDecimal(target, tolerance);
    // Sends the text as a JSON string, which keeps the typed form; the single it reads as is left
    // out.
    return answer(found ? quoted(found->text) : "null");
}

}  // extern "C"
