#pragma once
// A poster for the page: kalmeron-render's picture of five numbers at a
// scale, in an instance of the program of its own, so that the run on the
// page goes on undisturbed.
#include <string>
#include <vector>

namespace kalmeron {

// `args` as kalmeron-render takes them ("--scale", "3", then the five
// numbers). The PNG goes to the page a piece at a time as it is written,
// kalmeron-render's bytes for the same command line; the instance holds a
// piece of it (a quarter megabyte) and a row of the picture, never the
// file. Returns kalmeron-render's exit status, and tells it to the page.
int drawPoster(const std::vector<std::string>& args);

}  // namespace kalmeron
