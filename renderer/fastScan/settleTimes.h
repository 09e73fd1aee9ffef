#pragma once
// Where the block scan's caller spent its time, for the benchmarks.
#include <chrono>

namespace kalmeron {

// The whole settling, and the part of it spent waiting for the workers'
// blocks. What is not waiting is the scan's serial part.
struct SettleTimes {
    std::chrono::steady_clock::duration settling{}, waiting{};
};

}  // namespace kalmeron
