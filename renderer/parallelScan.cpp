#include "renderer/parallelScan.h"

#include <thread>

#include "renderer/scan.h"

namespace {

struct SinkEnv {
    ScanSink& sink;
    void poll() { sink.poll(); }
    void plot(int16_t x, int16_t y, int16_t colour) { sink.plot(x, y, colour); }
};

}  // namespace

unsigned defaultScanThreads() { return std::max(1u, std::thread::hardware_concurrency()); }

void scanInParallel(RendererState& r, ScanSink& sink, unsigned threads) {
    (void)threads;
    SinkEnv env{sink};
    scanPlane(r, env);
}
