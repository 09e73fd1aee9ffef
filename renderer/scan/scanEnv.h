#pragma once
// What the scan asks of the environment it runs on. Every environment polls
// at the start of each source line (where the program looks for a break or
// a pause) and plots a point's colour. Two hooks are optional: sumStarts(),
// told when a point's sum loop starts afresh, and lnOf(term), which supplies
// the term's logarithm in place of termLog (a watcher may keep it).
#include <concepts>
#include <cstdint>

#include "renderer/model/logSum.h"

namespace kalmeron {

// Enough for the lines that only compute (the plane, the rates).
template <class Env>
concept PollingEnv = requires(Env& env) { env.poll(); };

template <class Env>
concept ScanEnv = PollingEnv<Env> && requires(Env& env, int16_t column, int16_t row, int16_t colour) {
    env.plot(column, row, colour);
};

template <class Env>
concept WatchesSumStart = requires(Env& env) { env.sumStarts(); };

template <class Env>
concept SuppliesLogs = requires(Env& env, float term) {
    { env.lnOf(term) } -> std::same_as<TermLog>;
};

}  // namespace kalmeron
