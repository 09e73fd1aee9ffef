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

    // Settled points of one row, `count` of them from firstColumn on, their
    // colours in scan order (-1 for a point never plotted). This one polls
    // before each point and plots it, as a point at a time would; a sink
    // that polls on its own (or never) takes them at once.
    virtual void plotSettled(int16_t row, int16_t firstColumn, const int16_t* colours, int count) {
        for (pointsBegun = 0; pointsBegun < count; ++pointsBegun) {
            poll();
            if (colours[pointsBegun] >= 0) plot(static_cast<int16_t>(firstColumn + pointsBegun), row, colours[pointsBegun]);
        }
    }
    // How far the last plotSettled above came (the scan sets it to 0 before
    // each): the point whose poll stopped it, where the scan then stands, as
    // the sequential scan would.
    int pointsBegun = 0;
};

// An environment that takes a row's settled points at once, polling as it
// likes between them (the signature of ScanSink::plotSettled).
template <class Env>
concept PlotsSettledRows = requires(Env& env, int16_t row, int16_t firstColumn, const int16_t* colours, int count) {
    env.plotSettled(row, firstColumn, colours, count);
};

// An environment as a sink: its own poll and plot, and its own plotSettled
// where it has one.
template <ScanEnv Env>
struct EnvSink final : ScanSink {
    explicit EnvSink(Env& e) : env(e) {}
    Env& env;
    void poll() override { env.poll(); }
    void plot(int16_t column, int16_t row, int16_t colour) override { env.plot(column, row, colour); }
    void plotSettled(int16_t row, int16_t firstColumn, const int16_t* colours, int count) override {
        if constexpr (PlotsSettledRows<Env>)
            env.plotSettled(row, firstColumn, colours, count);
        else
            ScanSink::plotSettled(row, firstColumn, colours, count);
    }
};

}  // namespace kalmeron
