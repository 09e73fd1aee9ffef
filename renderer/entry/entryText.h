#pragma once
// A single as an entry that gives it back: the fewest decimal digits that
// the prompts read as exactly that single (its sign and bits), as a record
// of a run or a link to its picture needs.
#include <string>

namespace kalmeron {

std::string entryText(float value);

}  // namespace kalmeron
