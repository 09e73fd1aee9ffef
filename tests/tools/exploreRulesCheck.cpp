// The exploring rules, a line of input to a line of output, for the
// independent model in Python (tests/explore/) to check against:
//   shortest TARGET TOLERANCE           -> TEXT
//   zoom T1 T2 T3 T4 T5 X Y FACTOR      -> T1 T2 T3 T4 T5
//   pan T1 T2 T3 T4 T5 DX DY            -> T1 T2 T3 T4 T5
//   box T1 T2 T3 T4 T5 FX FY TX TY      -> T1 T2 T3 T4 T5
// Numbers as decimals (a float's repr reads back exactly); "none" where the
// rule gives nothing.
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "explore/gestures.h"
#include "explore/shortestDecimal.h"

using namespace kalmeron;

namespace {

double number(std::istream& in) {
    std::string text;
    in >> text;
    return std::strtod(text.c_str(), nullptr);
}

std::string textsOf(const std::optional<View>& view) {
    if (!view) return "none";
    std::string line;
    for (const std::string& text : view->texts) line += (line.empty() ? "" : " ") + text;
    return line;
}

}  // namespace

int main() {
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string rule;
        in >> rule;
        if (rule == "shortest") {
            double target = number(in), tolerance = number(in);
            std::optional<TypedNumber> found = shortestDecimal(target, tolerance);
            std::cout << (found ? found->text : "none") << '\n';
            continue;
        }
        std::array<std::string, 5> texts;
        for (std::string& text : texts) in >> text;
        std::optional<View> from = viewOf(texts);
        std::optional<View> to;
        if (from && rule == "zoom") {
            double x = number(in), y = number(in), factor = number(in);
            to = zoom(*from, x, y, factor);
        } else if (from && rule == "pan") {
            double dx = number(in), dy = number(in);
            to = pan(*from, dx, dy);
        } else if (from && rule == "box") {
            double fx = number(in), fy = number(in), tx = number(in), ty = number(in);
            std::optional<PixelBox> box = boxOf(fx, fy, tx, ty);
            if (box) to = zoomToBox(*from, *box);
        }
        std::cout << textsOf(to) << '\n';
    }
}
