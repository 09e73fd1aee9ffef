/*
 * Runs a scan through a BlockRing sized to the memory at hand, or through scanPlane once even a
 * ring without workers cannot be had.
 */
#include "renderer/fastScan/private/blockScan.h"

#include <new>
#include <optional>

#include "renderer/fastScan/private/blockRing.h"
#include "renderer/scan/scan.h"

namespace kalmeron {

void scanInBlocks(const DerivedPlane& plane, Carried& r, ScanSink& sink, unsigned workers, WorkerPool& pool,
                  SettleTimes* times) {
    // Set before either path runs, since settling reads the bounds from `r`.
    r.rowBound = plane.screenHeight;
    r.columnBound = plane.screenWidth;
    std::optional<BlockRing> scan;
    for (;;) {
        try {
            scan.emplace(plane, r.exponentSum, workers, pool);
            break;
        } catch (const std::bad_alloc&) {
            if (workers == 0) {
                struct {
                    ScanSink& sink;
                    void poll() { sink.poll(); }
                    void plot(int16_t x, int16_t y, int16_t colour) { sink.plot(x, y, colour); }
                } env{sink};
                scanPlane(plane, r, env);
                return;
            }
            // 5 workers become 2, 1, then 0, which still tries a one-slot ring.
            workers /= 2;
        }
    }
    auto start = std::chrono::steady_clock::now();
    struct AddTime {
        SettleTimes* times;
        std::chrono::steady_clock::time_point start;
        // A destructor, so the time counts even when settle throws; declared after `scan`, it runs
        // before the ring's own teardown, which stays uncounted.
        ~AddTime() {
            if (times) times->settling += std::chrono::steady_clock::now() - start;
        }
    } addTime{times, start};
    scan->settle(r, sink, times);
}

double scalarShareInLanes(const DerivedPlane& plane, int blocks) {
    // With no workers the pool starts no threads, and the caller computes each sampled block in
    // the single slot.
    BlockRing scan(plane, 0.0f, 0, WorkerPool::shared());
    return scan.scalarShare(blocks);
}

}  // namespace kalmeron
