/*
 * Pictures are scanned along different routes and must come out the same as scanOnCores on one
 * thread: colours, bits of the exponent sum, sumLimit, final row and column, and error. scanWith
 * builds a fresh plane for each run, plots into a RecordingEnv and packs what is left into an
 * Outcome for comparison. Three further tests put planes to the predicates about routes, without
 * scanning. The last two look at what a scan stopped from poll leaves behind, and at the signals
 * worker threads hold back.
 */
#include <gtest/gtest.h>

#include <bit>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>
#include <optional>
#include <vector>

#include "console/runTimeError.h"
#include "renderer/codeAddress.h"
#include "renderer/parallelScan.h"
#include "renderer/scan.h"

using namespace kalmeron;

namespace {

// Keeps the last colour of every point of the scan, the hidden ones included.
struct RecordingEnv {
    // -1 marks a point never plotted; the stop test below relies on it to tell plotted points from
    // the rest.
    std::vector<int16_t> colours = std::vector<int16_t>(screenSize::scanPoints, -1);
    void poll() {}
    void plot(int16_t column, int16_t row, int16_t colour) { colours[row * screenSize::scanColumns + column] = colour; }
};

struct Outcome {
    std::vector<int16_t> colours;
    // Kept as bits, so that a NaN equals itself and 0 and -0 count as different.
    uint32_t exponentSum;
    int16_t sumLimit, row, column;
    std::optional<std::pair<uint16_t, uint16_t>> failure;
};

// Gives an Env with plain methods the virtual interface that scanWithWorkers and scanInLanes take;
// scanOnCores gets the Env itself. Only a reference is held, so the Env must outlive the sink.
template <class Env>
struct EnvSink : ScanSink {
    Env& env;
    explicit EnvSink(Env& e) : env(e) {}
    void poll() override { env.poll(); }
    void plot(int16_t x, int16_t y, int16_t colour) override { env.plot(x, y, colour); }
};

// Through scanOnCores, which may keep a cheap picture on one thread; on the
// workers whatever the picture; or through the lanes on the calling thread
// alone whatever the picture.
enum class Route { chosen, workers, lanesAlone };

Outcome scanWith(unsigned threads, Route route, float firstStep, float x1, float x2, float y1, float y2) {
    RendererState r = planeOf(firstStep, x1, x2, y1, y2);
    RecordingEnv env;
    Outcome out;
    EnvSink sink(env);
    try {
        if (route == Route::workers)
            scanWithWorkers(r, sink, threads);
        else if (route == Route::lanesAlone)
            scanInLanes(r, sink);
        else
            scanOnCores(r, env, threads);
    } catch (const RunTimeError& e) {
        // Caught here, with r and env still alive, so the colours plotted and the position reached
        // before the error are compared as well.
        out.failure = {e.code, codeAddress(e.where).offset};
    }
    out.colours = std::move(env.colours);
    out.exponentSum = std::bit_cast<uint32_t>(r.exponentSum);
    out.sumLimit = r.sumLimit;
    out.row = r.row;
    out.column = r.column;
    return out;
}

TEST(ParallelScan, SamePointsAsTheSequentialScan) {
    struct Case {
        const char* name;
        float firstStep, x1, x2, y1, y2;
        std::optional<uint16_t> error;
    } cases[] = {
        {"the usual plane, few steps", 250, 2, 4, 2, 4, {}},
        {"first step 255: escapes carry sums", 255, 2, 4, 2, 4, {}},
        {"mostly warm-up escapes", 240, 10, 10, 10, 10, {}},
        {"zero width, sums carried across rows", 254, -1E17f, 1E17f, 0, 959.9998779296875f, {}},
        {"overflow in a sum step mid-scan", 256, 0, 0, 0, 2E14f, errorNumber::overflow},
        {"subscript out of range after an escape", -2, -1E17f, 1E17f, -1E17f, 1E17f, errorNumber::subscriptOutOfRange},
        {"no step at all", 257.5f, 2, 4, 2, 4, {}},
        {"only warm-up escapes: sumLimit stays 0", 1, -4.5f, 40, -4.5f, 40, {}},
        {"the first fresh sum comes late", 250, -100, -100, -100, -100, {}},
        {"the full picture 1, 2, 4, 2, 4", 1, 2, 4, 2, 4, {}},
        {"warm-up escapes with long carried sums", 1, -3, 12, -3, 12, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome sequential = scanWith(1, Route::chosen, c.firstStep, c.x1, c.x2, c.y1, c.y2);
        // An ASSERT, because the check below dereferences failure and must not meet an empty one.
        ASSERT_EQ(sequential.failure.has_value(), c.error.has_value());
        if (c.error) {
            EXPECT_EQ(sequential.failure->first, *c.error);
        }
        // The workers and the lanes are called directly only where their own predicate agrees to
        // the plane, while scanOnCores has to cope with every case.
        RendererState plane = planeOf(c.firstStep, c.x1, c.x2, c.y1, c.y2);
        bool shareable = workersCanShare(plane, 2);
        // The first element spells out std::pair so that the type of the bare braces can be
        // deduced. The closing pair repeats the reference run, which shows that two equal calls
        // end alike.
        for (auto [threads, route] : {std::pair{2u, Route::workers}, {7u, Route::workers}, {7u, Route::chosen},
                                      {1u, Route::lanesAlone}, {1u, Route::chosen}}) {
            if (route == Route::workers && !shareable) continue;
            if (route == Route::lanesAlone && !lanesTakePlane(plane)) continue;
            SCOPED_TRACE(threads);
            SCOPED_TRACE(route == Route::workers      ? "on the workers"
                         : route == Route::lanesAlone ? "in the lanes alone"
                                                      : "as scanOnCores chooses");
            Outcome parallel = scanWith(threads, route, c.firstStep, c.x1, c.x2, c.y1, c.y2);
            EXPECT_EQ(parallel.failure, sequential.failure);
            EXPECT_EQ(parallel.exponentSum, sequential.exponentSum);
            EXPECT_EQ(parallel.sumLimit, sequential.sumLimit);
            EXPECT_EQ(parallel.row, sequential.row);
            EXPECT_EQ(parallel.column, sequential.column);
            size_t differing = 0;
            for (size_t i = 0; i < parallel.colours.size(); ++i)
                differing += parallel.colours[i] != sequential.colours[i];
            EXPECT_EQ(differing, 0u);
        }
    }
}

// Few steps a point: the caller's settling would be the whole scan.
TEST(ParallelScan, OnlyPicturesWithWorkEnoughAreShared) {
    struct Case {
        const char* name;
        float firstStep, x1, x2, y1, y2;
        bool shared;
    } cases[] = {
        {"no step at all", 257.5f, 2, 4, 2, 4, false},
        {"two steps a loop", 255, 2, 4, 2, 4, false},
        {"only warm-up escapes at the first step", 1, -4.5f, 40, -4.5f, 40, false},
        {"the full picture 1, 2, 4, 2, 4", 1, 2, 4, 2, 4, true},
        {"mostly warm-up escapes carrying sums", 1, -3, 12, -3, 12, true},
        {"no escapes", 0, -3.5f, 4, -3.5f, 4, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(worthSharing(planeOf(c.firstStep, c.x1, c.x2, c.y1, c.y2)), c.shared) << c.name;
}

// The lanes on one thread where they take most points, even for a cheap
// picture; the sequential scan where they take none, or where the points
// end at once and the blocks' bookkeeping would be the scan.
TEST(ParallelScan, TheLanesAloneTakeWhatTheyBeatTheSequentialScanOn) {
    // The plane 255, 2, 4, 2, 4 shows that this question is separate from sharing: worthSharing
    // refuses it above, while the lanes on one thread accept it.
    struct Case {
        const char* name;
        float firstStep, x1, x2, y1, y2;
        bool lanes;
    } cases[] = {
        {"the full picture 1, 2, 4, 2, 4: a sixth escapes", 1, 2, 4, 2, 4, true},
        {"two steps a loop", 255, 2, 4, 2, 4, true},
        {"no escapes", 0, -3.5f, 4, -3.5f, 4, true},
        {"all zero", 0, 0, 0, 0, 0, true},
        {"no step at all", 257.5f, 2, 4, 2, 4, false},
        {"the first point fails", -2, -1E17f, 1E17f, -1E17f, 1E17f, false},
        {"only warm-up escapes at the first step", 1, -4.5f, 40, -4.5f, 40, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(worthLanesAlone(planeOf(c.firstStep, c.x1, c.x2, c.y1, c.y2)), c.lanes) << c.name;
}

// Where the lanes cannot take the plane's steps, the sequential scan stays.
TEST(ParallelScan, TheLanesTakeFirstStepsFromZeroToTheStepLimit) {
    // The boundary fits rounding to the nearest whole number with halves going to even: 256.5
    // becomes 256 and is taken, 257 is not. 40000 is beyond what an int16_t holds.
    struct Case {
        float firstStep;
        bool taken;
    } cases[] = {{0, true}, {1, true}, {255.5f, true}, {256, true}, {256.5f, true},
                 {257, false}, {-1, false}, {40000, false}};
    for (const Case& c : cases) EXPECT_EQ(lanesTakePlane(planeOf(c.firstStep, 2, 4, 2, 4)), c.taken) << c.firstStep;
}

// Stops the scan from its poll, as a break does.
struct StoppingEnv : RecordingEnv {
    int polls = 0, stopAt;
    explicit StoppingEnv(int at) : stopAt(at) {}
    // This hides RecordingEnv::poll rather than overriding it, so it runs only where the static
    // type is StoppingEnv. EnvSink sink(env) deduces exactly that type; a sink over RecordingEnv
    // would never stop.
    void poll() {
        if (++polls == stopAt) throw BreakRequest{};
    }
};

TEST(ParallelScan, AStopLeavesAPrefixOfTheScan) {
    for (Route route : {Route::workers, Route::lanesAlone}) {
        SCOPED_TRACE(route == Route::workers ? "on the workers" : "in the lanes alone");
        // Within the first block, and well into the picture.
        for (int stopAt : {10, 1000, 100000}) {
            SCOPED_TRACE(stopAt);
            RendererState r = planeOf(250, 3, 3, 3, 3);
            StoppingEnv env(stopAt);
            EnvSink sink(env);
            if (route == Route::workers)
                EXPECT_THROW(scanWithWorkers(r, sink, 4), BreakRequest);
            else
                EXPECT_THROW(scanInLanes(r, sink), BreakRequest);
            // One poll is expected ahead of each point's plot, so a stop at the tenth leaves
            // colours at indices 0 to 8 and -1 from 9 on. No point beyond the stop may have
            // reached the sink.
            for (size_t i = 0; i < env.colours.size(); ++i)
                ASSERT_EQ(env.colours[i] >= 0, i < size_t(stopAt - 1)) << i;
            // The state must name the first point left undone: for stopAt 10 that is index 9, row
            // 0 and column 9.
            EXPECT_EQ(r.row * screenSize::scanColumns + r.column, stopAt - 1);
        }
    }
}

#if defined(__x86_64__)  // qemu-user keeps no per-thread record of its guests' masks
// The kernel hands a signal that the calling thread holds back to any thread
// that does not: every worker must hold back them all.
TEST(ParallelScan, WorkersNeverTakeTheProcessSignals) {
    scanWith(4, Route::workers, 1, 2, 4, 2, 4);  // the workers exist from here on
    pid_t self = static_cast<pid_t>(syscall(SYS_gettid));
    int workers = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        // Entries here are named by kernel thread ids, so the caller finds itself by gettid and is
        // skipped.
        if (task.path().filename() == std::to_string(self)) continue;
        std::ifstream status(task.path() / "status");
        std::string line;
        while (std::getline(status, line))
            if (line.starts_with("SigBlk:")) {
                // The mask is hexadecimal after the seven characters of the label; stoull skips
                // the white space between. Signal n is bit n - 1, so SIGINT, 2, is tested as 0x2
                // and SIGTERM, 15, as 0x4000.
                uint64_t blocked = std::stoull(line.substr(7), nullptr, 16);
                EXPECT_TRUE(blocked & (uint64_t{1} << (SIGINT - 1))) << task.path() << ": " << line;
                EXPECT_TRUE(blocked & (uint64_t{1} << (SIGTERM - 1))) << task.path() << ": " << line;
                ++workers;
            }
    }
    // The four threads include the caller, which leaves three workers. The lower bound also keeps
    // the test from passing when no mask was read at all.
    EXPECT_GE(workers, 3);
}
#endif

}  // namespace
