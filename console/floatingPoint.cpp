/*
 * Sets the rounding mode through the C++ floating-point environment.
 */
#include "console/floatingPoint.h"

#include <cfenv>

namespace kalmeron {

void setUpFloatingPoint() { std::fesetround(FE_TONEAREST); }

}  // namespace kalmeron
