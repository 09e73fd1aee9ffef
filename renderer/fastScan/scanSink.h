#pragma once
// Where the fast scan's settled points go, on the calling thread, in scan
// order; and the one adapter from an environment with poll() and plot().
#include <cstdint>

#include "renderer/scan/scanEnv.h"

namespace kalmeron {

struct ScanSink {
    virtual ~ScanSink() = default;
    virtual void poll() = 0;  // between points; may throw to stop the scan
    virtual void plot(int16_t column, int16_t row, int16_t colour) = 0;
};

// An environment as a sink: its own poll and plot.
template <ScanEnv Env>
struct EnvSink final : ScanSink {
    explicit EnvSink(Env& e) : env(e) {}
    Env& env;
    void poll() override { env.poll(); }
    void plot(int16_t column, int16_t row, int16_t colour) override { env.plot(column, row, colour); }
};

}  // namespace kalmeron
