#pragma once
// A sum step of a warm-up escape that did not escape again, as a worker
// keeps it for the caller's replay of the point from the carried sum.
#include <cstdint>

#include "renderer/model/logSum.h"

namespace kalmeron {

struct SumStep {
    TermLog log;
    float sumAfter;   // the worker's sum after the step, from its zero start
    uint16_t offset;  // the step's place after the escape, from 0
};

}  // namespace kalmeron
