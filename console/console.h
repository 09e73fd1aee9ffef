#pragma once
// The two records of the console for one run, and the platform beneath.
#include "console/runTimeState.h"
#include "console/screenState.h"
#include "platform/platform.h"

namespace kalmeron {

struct Console {
    explicit Console(Platform& p) : platform(p) {}
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    Platform& platform;
    ScreenState screen;
    RunTimeState runTime;
};

}  // namespace kalmeron
