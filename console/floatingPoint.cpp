#include "console/floatingPoint.h"

#include <cfenv>
#include <cstdint>

void setUpFloatingPoint() {
    uint16_t control = 0x037F;
    asm volatile("fldcw %0" : : "m"(control));
    std::fesetround(FE_TONEAREST);
}
