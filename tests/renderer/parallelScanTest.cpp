#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <pthread.h>
#include <string>
#include <sys/syscall.h>
#include <system_error>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

#include "console/runTimeError.h"
#include "renderer/codeAddress.h"
#include "renderer/fastScan/parallelScan.h"
#include "renderer/fastScan/routeChoice.h"
#include "renderer/scan/scan.h"
#include "renderer/fastScan/workerPool.h"
#include "everyLaneTarget.h"

using namespace kalmeron;

namespace {

// Keeps the last colour of every point of the scan, the hidden ones included.
struct RecordingEnv {
    ScanGrid grid = screenSize::grid;
    std::vector<int16_t> colours = std::vector<int16_t>(grid.points(), -1);
    void poll() {}
    void plot(int16_t column, int16_t row, int16_t colour) { colours[row * grid.columns + column] = colour; }
};

// The same, taking each row's settled points at once, as kalmeron-render's
// environment does: the scan then hands its blocks over without a poll
// between points.
struct RowRecordingEnv : RecordingEnv {
    int rowCalls = 0;
    void plotSettled(int16_t row, int16_t firstColumn, const int16_t* settled, int count) {
        ++rowCalls;
        for (int i = 0; i < count; ++i)
            if (settled[i] >= 0) colours[row * grid.columns + firstColumn + i] = settled[i];
    }
};

struct Outcome {
    std::vector<int16_t> colours;
    int columns;
    uint32_t exponentSum;
    int16_t sumLimit, row, column;
    std::optional<std::pair<uint16_t, uint16_t>> failure;  // the error and its address
};

struct Plane {
    const char* name;
    Entries entries;
    std::optional<uint16_t> error;
    bool costly = false;
    int scale = 1;  // a poster's: the screen this many times wider and higher
};

// A way to scan: a route named outright, or none for chooseRoute's, which
// may keep a cheap picture on one thread. The reference scan is the oracle;
// the workers (of the process's pool, or of `pool`) and the lanes alone
// take any picture, and also a sink that takes rows at once.
struct Way {
    std::optional<Route> route;
    bool byRows = false;
    bool operator==(const Way&) const = default;
};

namespace way {
const Way sequential{Route::reference}, chosen{}, workers{Route::workers}, lanesAlone{Route::lanes},
    workersByRows{Route::workers, true}, lanesAloneByRows{Route::lanes, true};
}  // namespace way

template <class Env>
void scanOn(Way way, unsigned threads, const DerivedPlane& plane, Carried& r, Env& env, WorkerPool* pool) {
    RouteChoice route = way.route ? RouteChoice{*way.route, threads, {}} : chooseRoute(plane, threads);
    scan(plane, r, env, route, pool ? *pool : WorkerPool::shared());
}

Outcome scanWith(Way way, unsigned threads, const Plane& p, WorkerPool* pool = nullptr) {
    const DerivedPlane plane = planeOf(p.entries, p.scale);
    Carried r{};
    RowRecordingEnv env;
    env.grid = scanGridOf(plane);
    env.colours.assign(env.grid.points(), -1);
    Outcome out;
    try {
        if (way.byRows)
            scanOn(way, threads, plane, r, env, pool);
        else
            scanOn(way, threads, plane, r, static_cast<RecordingEnv&>(env), pool);
    } catch (const RunTimeError& e) {
        out.failure = {e.code, codeAddress(e.where).offset};
    }
    if (way.byRows) {
        EXPECT_GT(env.rowCalls, 0) << "the rows were not taken at once";
    }
    out.columns = env.grid.columns;
    out.colours = std::move(env.colours);
    out.exponentSum = std::bit_cast<uint32_t>(r.exponentSum);
    out.sumLimit = r.sumLimit;
    out.row = r.row;
    out.column = r.column;
    return out;
}

void expectTheSequentialOutcome(const Outcome& got, const Outcome& sequential) {
    EXPECT_EQ(got.failure, sequential.failure);
    EXPECT_EQ(got.exponentSum, sequential.exponentSum);
    EXPECT_EQ(got.sumLimit, sequential.sumLimit);
    EXPECT_EQ(got.row, sequential.row);
    EXPECT_EQ(got.column, sequential.column);
    size_t differing = 0, first = got.colours.size();
    for (size_t i = 0; i < got.colours.size(); ++i)
        if (got.colours[i] != sequential.colours[i]) {
            ++differing;
            first = std::min(first, i);
        }
    EXPECT_EQ(differing, 0u) << "first at row " << first / got.columns << ", column " << first % got.columns;
}

void PrintTo(const Plane& p, std::ostream* os) { *os << p.name; }

class ParallelScanPlane : public testing::TestWithParam<Plane> {};

// Every route against the sequential scan: the workers at several counts
// (three divide the blocks' ring unevenly among them), chooseRoute as it
// chooses, and the lanes alone (in every lane target this CPU has:
// ParallelScanInLanes below). A costly plane, seconds a scan on one core
// and a minute under emulation or a thread checker, takes the lanes alone
// in the CPU's best target only, and no three workers: the cheap planes
// hold those to the sequential scan.
TEST_P(ParallelScanPlane, EveryRouteGivesTheSequentialScansOutcome) {
    const Plane& p = GetParam();
    Outcome sequential = scanWith(way::sequential, 1, p);
    ASSERT_EQ(sequential.failure.has_value(), p.error.has_value());
    if (p.error) {
        EXPECT_EQ(sequential.failure->first, *p.error);
    }
    const DerivedPlane plane = planeOf(p.entries, p.scale);
    for (auto [threads, route] : {std::pair{2u, way::workers}, {3u, way::workers}, {7u, way::workers},
                                  {7u, way::chosen}, {1u, way::chosen}, {5u, way::workersByRows}}) {
        bool onWorkers = route.route == Route::workers;
        if (onWorkers && !workersCanShare(plane, threads)) continue;
        if (p.costly && threads == 3) continue;
        SCOPED_TRACE(threads);
        SCOPED_TRACE(route == way::workersByRows ? "on the workers, rows at once"
                     : onWorkers                 ? "on the workers"
                                                 : "as chooseRoute chooses");
        expectTheSequentialOutcome(scanWith(route, threads, p), sequential);
    }
    if (!lanesTakePlane(plane)) return;
    if (!p.costly) {
        SCOPED_TRACE("in the lanes alone, rows at once");
        expectTheSequentialOutcome(scanWith(way::lanesAloneByRows, 1, p), sequential);
        return;
    }
    SCOPED_TRACE("in the lanes alone");
    // The route chosen on one thread took them where they beat the sequential scan.
    if (!worthLanesAlone(plane)) expectTheSequentialOutcome(scanWith(way::lanesAlone, 1, p), sequential);
}

const Plane planes[] = {
    Plane{"usualFewSteps", {250, 2, 4, 2, 4}, {}},
    Plane{"step255EscapesCarrySums", {255, 2, 4, 2, 4}, {}},
    Plane{"mostlyWarmupEscapes", {240, 10, 10, 10, 10}, {}},
    Plane{"zeroWidthSumsCarriedAcrossRows", {254, -1E17f, 1E17f, 0, 959.9998779296875f}, {}},
    Plane{"overflowInASumStepMidScan", {256, 0, 0, 0, 2E14f}, errorNumber::overflow},
    Plane{"subscriptOutOfRangeAfterAnEscape", {-2, -1E17f, 1E17f, -1E17f, 1E17f},
          errorNumber::subscriptOutOfRange},
    Plane{"noStepAtAll", {257.5f, 2, 4, 2, 4}, {}},
    Plane{"onlyWarmupEscapesSumLimitStaysZero", {1, -4.5f, 40, -4.5f, 40}, {}},
    Plane{"theFirstFreshSumComesLate", {250, -100, -100, -100, -100}, {}},
    Plane{"full12424", {1, 2, 4, 2, 4}, {}, true},
    Plane{"warmupEscapesWithLongCarriedSums", {1, -3, 12, -3, 12}, {}, true},
    // Posters: the scan of a finer grid, in the same order with the same carried state.
    Plane{"step255EscapesCarrySumsAtScale3", {255, 2, 4, 2, 4}, {}, false, 3},
    Plane{"zeroWidthSumsCarriedAcrossRowsAtScale2", {254, -1E17f, 1E17f, 0, 959.9998779296875f}, {}, false, 2},
    Plane{"overflowInASumStepMidScanAtScale2", {256, 0, 0, 0, 2E14f}, errorNumber::overflow, false, 2},
    Plane{"onlyWarmupEscapesSumLimitStaysZeroAtScale2", {1, -4.5f, 40, -4.5f, 40}, {}, false, 2},
    // Nearly every point a warm-up escape whose steps carry a positive sum
    // up through a binade a few blocks (the heads composed at once, each
    // point's run, and the replay where a run leaves its binade), and from
    // row to row up to 2^24 and beyond; some carried sums negative.
    Plane{"escapesCarryPositiveSumsThroughTheBinades", {240, -3, 12, -3, 12}, {}},
    Plane{"escapesCarryPositiveSumsSomeNegative", {248, -3, 12, -3, 12}, {}},
    Plane{"escapesCarryPositiveSumsThroughTheBinadesAtScale2", {240, -3, 12, -3, 12}, {}, false, 2},
};

INSTANTIATE_TEST_SUITE_P(Planes, ParallelScanPlane, testing::ValuesIn(planes),
                         [](const testing::TestParamInfo<Plane>& info) { return std::string(info.param.name); });

// The lanes alone on the calling thread, once for each lane target this
// CPU has, on the cheap planes they take.
class ParallelScanInLanes : public hwy::TestWithParamTargetAndT<Plane> {};

TEST_P(ParallelScanInLanes, GiveTheSequentialScansOutcome) {
    const Plane& p = GetParam();
    expectTheSequentialOutcome(scanWith(way::lanesAlone, 1, p), scanWith(way::sequential, 1, p));
}

std::vector<Plane> cheapPlanesInLanes() {
    std::vector<Plane> taken;
    for (const Plane& p : planes)
        if (!p.costly && lanesTakePlane(planeOf(p.entries, p.scale))) taken.push_back(p);
    return taken;
}

HWY_TARGET_INSTANTIATE_TEST_SUITE_P_T(ParallelScanInLanes, testing::ValuesIn(cheapPlanesInLanes()));

// Stands in for a system that grants a few threads, then refuses the next
// as an exhausted process does: for want of processes (EAGAIN, which a
// limit on them or on address space gives) or of memory.
struct RefusingStart {
    std::shared_ptr<unsigned> granted;
    bool forWantOfMemory;
    std::shared_ptr<unsigned> started = std::make_shared<unsigned>(0);

    std::thread operator()(std::function<void()> body) {
        if (*started >= *granted) {
            if (forWantOfMemory) throw std::bad_alloc();
            throw std::system_error(EAGAIN, std::generic_category(), "pthread_create");
        }
        ++*started;
        return WorkerPool::startQuietThread(std::move(body));
    }
};

// Refused threads cost nothing but speed: the scan goes on with the threads
// there are, or on the calling thread alone, and a later scan takes more
// once the system grants them.
TEST(ParallelScan, ScansOnTheThreadsTheSystemGrants) {
    struct Case {
        const char* name;
        unsigned granted;
        bool forWantOfMemory;
    } cases[] = {
        {"no thread at all", 0, false},
        {"one thread", 1, false},
        {"three of seven", 3, false},
        {"two, then no memory", 2, true},
    };
    const Plane planes[] = {
        {"escapes carry sums", {255, 2, 4, 2, 4}, {}},
        {"overflow in a sum step mid-scan", {256, 0, 0, 0, 2E14f}, errorNumber::overflow},
    };
    Outcome sequential[std::size(planes)];
    for (size_t k = 0; k < std::size(planes); ++k) sequential[k] = scanWith(way::sequential, 1, planes[k]);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RefusingStart start{std::make_shared<unsigned>(c.granted), c.forWantOfMemory};
        WorkerPool pool(start);
        for (size_t k = 0; k < std::size(planes); ++k) {
            SCOPED_TRACE(planes[k].name);
            expectTheSequentialOutcome(scanWith(way::workers, 7, planes[k], &pool), sequential[k]);
        }
        EXPECT_EQ(*start.started, c.granted);
        *start.granted = 7;
        EXPECT_EQ(pool.reserve(7), 7u);
        expectTheSequentialOutcome(scanWith(way::workers, 7, planes[0], &pool), sequential[0]);
    }
}

// Ended, the pool's threads have all returned, none left waiting for work
// (the page's process ends so); the next scan starts them again.
TEST(ParallelScan, EndedThreadsHaveReturnedAndStartAgain) {
    auto running = std::make_shared<std::atomic<int>>(0);
    auto started = std::make_shared<int>(0);
    WorkerPool pool([running, started](std::function<void()> body) {
        ++*started;
        return WorkerPool::startQuietThread([running, body = std::move(body)] {
            ++*running;
            body();
            --*running;
        });
    });
    const Plane plane{"escapes carry sums", {255, 2, 4, 2, 4}, {}};
    Outcome sequential = scanWith(way::sequential, 1, plane);
    expectTheSequentialOutcome(scanWith(way::workers, 4, plane, &pool), sequential);
    ASSERT_EQ(*started, 3);
    pool.endThreads();
    EXPECT_EQ(running->load(), 0);
    expectTheSequentialOutcome(scanWith(way::workers, 4, plane, &pool), sequential);
    EXPECT_EQ(*started, 6);
}

// Few steps a point: the caller's settling would be the whole scan.
TEST(ParallelScan, OnlyPicturesWithWorkEnoughAreShared) {
    struct Case {
        const char* name;
        Entries entries;
        bool shared;
    } cases[] = {
        {"no step at all", {257.5f, 2, 4, 2, 4}, false},
        {"two steps a loop", {255, 2, 4, 2, 4}, false},
        {"only warm-up escapes at the first step", {1, -4.5f, 40, -4.5f, 40}, false},
        {"the full picture 1, 2, 4, 2, 4", {1, 2, 4, 2, 4}, true},
        {"mostly warm-up escapes carrying sums", {1, -3, 12, -3, 12}, true},
        {"no escapes", {0, -3.5f, 4, -3.5f, 4}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(worthSharing(planeOf(c.entries)), c.shared) << c.name;
}

// The lanes on one thread where they take most points, even for a cheap
// picture; the sequential scan where they take none, or where the points
// end at once and the blocks' bookkeeping would be the scan.
TEST(ParallelScan, TheLanesAloneTakeWhatTheyBeatTheSequentialScanOn) {
    struct Case {
        const char* name;
        Entries entries;
        bool lanes;
    } cases[] = {
        {"the full picture 1, 2, 4, 2, 4: a sixth escapes", {1, 2, 4, 2, 4}, true},
        {"two steps a loop", {255, 2, 4, 2, 4}, true},
        {"no escapes", {0, -3.5f, 4, -3.5f, 4}, true},
        {"all zero", {0, 0, 0, 0, 0}, true},
        {"no step at all", {257.5f, 2, 4, 2, 4}, false},
        {"the first point fails", {-2, -1E17f, 1E17f, -1E17f, 1E17f}, false},
        {"only warm-up escapes at the first step", {1, -4.5f, 40, -4.5f, 40}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(worthLanesAlone(planeOf(c.entries)), c.lanes) << c.name;
}

// The route as a value: the one chosen and why, from the predicates above;
// on one thread never the workers.
TEST(ParallelScan, ChooseRouteNamesTheWayItTakes) {
    const bool shares = threadsToUse(4) > 1;  // a machine of one core keeps every scan on one thread
    struct Case {
        const char* name;
        Entries entries;
        unsigned threads;
        Route route;
    } cases[] = {
        {"the full picture on one thread", {1, 2, 4, 2, 4}, 1, Route::lanes},
        {"the full picture on four", {1, 2, 4, 2, 4}, 4, shares ? Route::workers : Route::lanes},
        {"two steps a loop: not worth sharing", {255, 2, 4, 2, 4}, 4, Route::lanes},
        {"no step at all", {257.5f, 2, 4, 2, 4}, 4, Route::reference},
        {"the first point fails", {-2, -1E17f, 1E17f, -1E17f, 1E17f}, 4, Route::reference},
        {"only warm-up escapes at the first step", {1, -4.5f, 40, -4.5f, 40}, 4, Route::reference},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RouteChoice choice = chooseRoute(planeOf(c.entries), c.threads);
        EXPECT_EQ(routeName(choice.route), std::string(routeName(c.route)));
        EXPECT_EQ(choice.threads, c.route == Route::workers ? threadsToUse(c.threads) : 1u);
        EXPECT_FALSE(choice.why.empty());
    }
}

// Where the lanes cannot take the plane's steps, the sequential scan stays.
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

// A worker held up mid-scan, as a preempted one is: the caller takes its
// block on itself, and the picture and carried state stay the sequential
// scan's, whatever the worker was doing when it stopped.
TEST(ParallelScanLateWorker, TheCallerTakesItsBlockAndThePictureStands) {
    const Plane planes[] = {
        {"escapes carry sums", {255, 2, 4, 2, 4}, {}, false, 2},
        {"heads composed through the binades", {240, -3, 12, -3, 12}, {}, false, 2},
        {"overflow in a sum step mid-scan", {256, 0, 0, 0, 2E14f}, errorNumber::overflow, false, 2},
    };
    struct sigaction taken {};
    taken.sa_handler = holdUp;
    sigemptyset(&taken.sa_mask);
    struct sigaction kept {};
    ASSERT_EQ(sigaction(holdSignal, &taken, &kept), 0);

    auto held = std::make_shared<HeldThreads>();
    WorkerPool pool(startTakingHolds(held));
    for (const Plane& p : planes) {
        SCOPED_TRACE(p.name);
        ASSERT_TRUE(workersCanShare(planeOf(p.entries, p.scale), 5));
        const Outcome sequential = scanWith(way::sequential, 1, p);
        for (Way w : {way::workers, way::workersByRows}) {
            SCOPED_TRACE(w.byRows ? "rows at once" : "a poll between points");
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
            const Outcome got = scanWith(w, 5, p, &pool);
            scanning.store(false);
            holder.join();
            expectTheSequentialOutcome(got, sequential);
        }
    }
    // No hold may land after the handler is gone: the pool's threads end first.
    pool.endThreads();
    sigaction(holdSignal, &kept, nullptr);
}

TEST(ParallelScan, TheLanesTakeFirstStepsFromZeroToTheStepLimit) {
    struct Case {
        float firstStep;
        bool taken;
    } cases[] = {{0, true}, {1, true}, {255.5f, true}, {256, true}, {256.5f, true},
                 {257, false}, {-1, false}, {40000, false}};
    for (const Case& c : cases) EXPECT_EQ(lanesTakePlane(planeOf({c.firstStep, 2, 4, 2, 4})), c.taken) << c.firstStep;
}

// Stops the scan from its poll, as a break does.
struct StoppingEnv : RecordingEnv {
    int polls = 0, stopAt;
    explicit StoppingEnv(int at) : stopAt(at) {}
    void poll() {
        if (++polls == stopAt) throw BreakRequest{};
    }
};

TEST(ParallelScan, AStopLeavesAPrefixOfTheScan) {
    const DerivedPlane plane = planeOf({250, 3, 3, 3, 3});
    for (Route route : {Route::workers, Route::lanes}) {
        SCOPED_TRACE(routeName(route));
        // Within the first block, and well into the picture.
        for (int stopAt : {10, 1000, 100000}) {
            SCOPED_TRACE(stopAt);
            Carried r{};
            StoppingEnv env(stopAt);
            EnvSink sink(env);
            EXPECT_THROW(scan(plane, r, sink, {route, 4, {}}), BreakRequest);
            for (size_t i = 0; i < env.colours.size(); ++i)
                ASSERT_EQ(env.colours[i] >= 0, i < size_t(stopAt - 1)) << i;
            EXPECT_EQ(r.row * screenSize::grid.columns + r.column, stopAt - 1);
        }
    }
}

// A stop leaves the carried state the stopped point began with, as the
// sequential scan has it at that point's first line: inside a head settled
// at once too, whose sums are composed past the point.
TEST(ParallelScan, AStopLeavesTheCarriedStateOfItsPoint) {
    const Plane p{"escapes carry positive sums", {240, -3, 12, -3, 12}, {}};
    // Stops the sequential scan at the first poll of point `index` (none at
    // a row's start, whose row rate is polled with the column still past
    // the previous row's bound).
    struct StopAtPoint {
        const Carried* r;
        int index;
        void poll() {
            if (r->row * screenSize::grid.columns + r->column == index) throw BreakRequest{};
        }
        void plot(int16_t, int16_t, int16_t) {}
    };
    for (int stopAt : {700, 40000, 123457, 123470}) {
        SCOPED_TRACE(stopAt);
        ASSERT_NE(stopAt % screenSize::grid.columns, 0);
        const DerivedPlane plane = planeOf(p.entries);
        Carried expected{};
        StopAtPoint stop{&expected, stopAt};
        EXPECT_THROW(scanPlane(plane, expected, stop), BreakRequest);
        for (Route route : {Route::workers, Route::lanes}) {
            SCOPED_TRACE(routeName(route));
            Carried r{};
            StoppingEnv env(stopAt + 1);  // the poll before point stopAt
            EnvSink sink(env);
            EXPECT_THROW(scan(plane, r, sink, {route, 4, {}}), BreakRequest);
            EXPECT_EQ(r.row, expected.row);
            EXPECT_EQ(r.column, expected.column);
            EXPECT_EQ(std::bit_cast<uint32_t>(r.exponentSum), std::bit_cast<uint32_t>(expected.exponentSum))
                << r.exponentSum << " against " << expected.exponentSum;
            EXPECT_EQ(r.sumLimit, expected.sumLimit);
        }
    }
}

#if defined(__x86_64__)  // qemu-user keeps no per-thread record of its guests' masks
// The kernel hands a signal that the calling thread holds back to any thread
// that does not: every worker must hold back them all.
TEST(ParallelScan, WorkersNeverTakeTheProcessSignals) {
    scanWith(way::workers, 4, Plane{"the full picture", {1, 2, 4, 2, 4}, {}});  // the workers exist from here on
    pid_t self = static_cast<pid_t>(syscall(SYS_gettid));
    int workers = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        if (task.path().filename() == std::to_string(self)) continue;
        std::ifstream status(task.path() / "status");
        std::string line;
        while (std::getline(status, line))
            if (line.starts_with("SigBlk:")) {
                uint64_t blocked = std::stoull(line.substr(7), nullptr, 16);
                EXPECT_TRUE(blocked & (uint64_t{1} << (SIGINT - 1))) << task.path() << ": " << line;
                EXPECT_TRUE(blocked & (uint64_t{1} << (SIGTERM - 1))) << task.path() << ": " << line;
                ++workers;
            }
    }
    EXPECT_GE(workers, 3);
}
#endif

}  // namespace
