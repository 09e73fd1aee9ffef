// A worker that is held up mid-scan, as a preempted one is: the caller takes
// its block on itself, and the picture and carried state stay the
// sequential scan's, whatever the worker was doing when it stopped.
#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>
#include <time.h>

#include <atomic>
#include <bit>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "console/runTimeError.h"
#include "renderer/fastScan/parallelScan.h"
#include "renderer/fastScan/routeChoice.h"
#include "renderer/fastScan/workerPool.h"
#include "renderer/scan/scan.h"

using namespace kalmeron;

namespace {

constexpr int holdSignal = SIGUSR2;

// Holds the thread it lands on for a few milliseconds, many blocks' time.
void holdUp(int) {
    timespec pause{0, 3'000'000};
    nanosleep(&pause, nullptr);
}

// Threads that take holdSignal, and the list of them for the holder.
struct HeldThreads {
    std::mutex mutex;
    std::vector<pthread_t> threads;
};

WorkerPool::StartThread startTakingHolds(std::shared_ptr<HeldThreads> held) {
    return [held](std::function<void()> body) {
        return WorkerPool::startQuietThread([held, body = std::move(body)] {
            sigset_t hold;
            sigemptyset(&hold);
            sigaddset(&hold, holdSignal);
            pthread_sigmask(SIG_UNBLOCK, &hold, nullptr);
            {
                std::lock_guard lock(held->mutex);
                held->threads.push_back(pthread_self());
            }
            body();
        });
    };
}

struct Picture {
    std::vector<int16_t> colours;
    uint32_t exponentSum;
    int16_t sumLimit, row, column;
    std::optional<uint16_t> error;
    bool operator==(const Picture&) const = default;
};

// Every point's last colour; rows at once where `byRows`.
struct Recording {
    ScanGrid grid;
    std::vector<int16_t> colours = std::vector<int16_t>(grid.points(), -1);
    void poll() {}
    void plot(int16_t column, int16_t row, int16_t colour) { colours[row * grid.columns + column] = colour; }
};
struct RowRecording : Recording {
    void plotSettled(int16_t row, int16_t firstColumn, const int16_t* settled, int count) {
        for (int i = 0; i < count; ++i)
            if (settled[i] >= 0) colours[row * grid.columns + firstColumn + i] = settled[i];
    }
};

template <class Env>
Picture scanned(const DerivedPlane& plane, Env env, WorkerPool* pool) {
    Picture out;
    Carried r{};
    try {
        if (pool) {
            EnvSink sink(env);
            scan(plane, r, sink, RouteChoice{Route::workers, 5, {}}, *pool);
        } else {
            scanPlane(plane, r, env);
        }
    } catch (const RunTimeError& e) {
        out.error = e.code;
    }
    out.colours = std::move(env.colours);
    out.exponentSum = std::bit_cast<uint32_t>(r.exponentSum);
    out.sumLimit = r.sumLimit;
    out.row = r.row;
    out.column = r.column;
    return out;
}

TEST(ParallelScanLateWorker, TheCallerTakesItsBlockAndThePictureStands) {
    struct Case {
        const char* name;
        Entries entries;
        int scale;
    } cases[] = {
        {"escapes carry sums", {255, 2, 4, 2, 4}, 2},
        {"heads composed through the binades", {240, -3, 12, -3, 12}, 2},
        {"overflow in a sum step mid-scan", {256, 0, 0, 0, 2E14f}, 2},
    };
    struct sigaction taken {};
    taken.sa_handler = holdUp;
    sigemptyset(&taken.sa_mask);
    struct sigaction kept {};
    ASSERT_EQ(sigaction(holdSignal, &taken, &kept), 0);

    auto held = std::make_shared<HeldThreads>();
    WorkerPool pool(startTakingHolds(held));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DerivedPlane plane = planeOf(c.entries, c.scale);
        ASSERT_TRUE(workersCanShare(plane, 5));
        Recording none{scanGridOf(plane)};
        Picture sequential = scanned(plane, none, nullptr);
        for (bool byRows : {false, true}) {
            SCOPED_TRACE(byRows ? "rows at once" : "a poll between points");
            // The holder stops one worker after another, every two
            // milliseconds, while the scan runs.
            std::atomic<bool> scanning{true};
            std::thread holder([&] {
                for (size_t k = 0; scanning.load(); ++k) {
                    {
                        std::lock_guard lock(held->mutex);
                        if (!held->threads.empty()) pthread_kill(held->threads[k % held->threads.size()], holdSignal);
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
            });
            Picture got = byRows ? scanned(plane, RowRecording{{scanGridOf(plane)}}, &pool)
                                 : scanned(plane, Recording{scanGridOf(plane)}, &pool);
            scanning.store(false);
            holder.join();
            EXPECT_EQ(got.error, sequential.error);
            EXPECT_EQ(got.exponentSum, sequential.exponentSum);
            EXPECT_EQ(got.sumLimit, sequential.sumLimit);
            EXPECT_EQ(got.row, sequential.row);
            EXPECT_EQ(got.column, sequential.column);
            EXPECT_TRUE(got.colours == sequential.colours);
        }
    }
    // No hold may land after the handler is gone: the pool's threads end first.
    pool.endThreads();
    sigaction(holdSignal, &kept, nullptr);
}

}  // namespace
