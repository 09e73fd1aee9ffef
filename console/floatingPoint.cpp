#include "console/floatingPoint.h"

#include <cfenv>

void setUpFloatingPoint() { std::fesetround(FE_TONEAREST); }
