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
        for (int i = 0; i < count; ++i) {
            poll();
            if (colours[i] >= 0) plot(static_cast<int16_t>(firstColumn + i), row, colours[i]);
        }
    }
    // Whether plotSettled polls before each point, as this one does. The
    // scan then hands such a sink its points one at a time itself, with the
    // renderer's variables at each point as it comes (the program's own are
    // watched while it draws).
    virtual bool pollsBetweenPoints() const { return true; }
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
    bool pollsBetweenPoints() const override { return !PlotsSettledRows<Env>; }
};

}  // namespace kalmeron
