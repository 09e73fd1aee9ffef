#pragma once
// The median wall-clock time of several runs of a piece of work.
#include <algorithm>
#include <chrono>
#include <vector>

namespace kalmeron {

template <class F>
double medianSeconds(int runs, F&& f) {
    using Clock = std::chrono::steady_clock;
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        auto start = Clock::now();
        f();
        times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace kalmeron
