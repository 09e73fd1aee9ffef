#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/sdl/mainThreadTasks.h"

using namespace kalmeron;

namespace {

// The test's thread plays the main thread, serving as SdlPlatform::serve
// does without a window: run the tasks, sleep until woken.
int serveUntilTheProgramEnds(MainThreadTasks& tasks) {
    while (tasks.runAll()) tasks.waitWithoutWindow();
    return tasks.status();
}

TEST(MainThreadTasks, TasksRunOnTheMainThreadInOrderAndThenTheProgramEnds) {
    MainThreadTasks tasks;
    ASSERT_EQ(tasks.problem(), "");
    std::thread::id mainThread = std::this_thread::get_id();
    std::vector<int> ran;  // the main thread's alone
    std::atomic<bool> allOnMain{true};
    std::thread program([&] {
        for (int i = 0; i < 50; ++i) {
            auto task = [&, i] {
                if (std::this_thread::get_id() != mainThread) allOnMain = false;
                ran.push_back(i);
            };
            if (i % 2)
                tasks.post(task);
            else
                tasks.runAndWait(task);
        }
        // Posted last and not waited for: still run before the end is seen.
        tasks.post([&] { ran.push_back(50); });
        tasks.endProgram(7);
    });
    int status = serveUntilTheProgramEnds(tasks);
    program.join();
    EXPECT_EQ(status, 7);
    EXPECT_TRUE(allOnMain);
    ASSERT_EQ(ran.size(), 51u);
    for (int i = 0; i <= 50; ++i) EXPECT_EQ(ran[i], i);
}

TEST(MainThreadTasks, RunAndWaitReturnsOnlyOnceItsTaskHasRun) {
    MainThreadTasks tasks;
    std::atomic<bool> taskRan{false}, returned{false};
    std::thread program([&] {
        tasks.runAndWait([&] {
            // Still waiting while its task runs.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            EXPECT_FALSE(returned.load());
            taskRan = true;
        });
        returned = true;
        EXPECT_TRUE(taskRan.load());
        tasks.endProgram(0);
    });
    EXPECT_EQ(serveUntilTheProgramEnds(tasks), 0);
    program.join();
    EXPECT_TRUE(returned);
}

TEST(MainThreadTasks, AWakeFromAnotherThreadEndsTheSleepWithoutWindow) {
    MainThreadTasks tasks;
    // A wake before the sleep is kept: the sleep then ends at once.
    tasks.wake();
    tasks.waitWithoutWindow();
    // Many wakes, one sleep ends them all; the next sleep waits for a new one.
    for (int i = 0; i < 100'000; ++i) tasks.wake();  // more than the pipe holds
    tasks.waitWithoutWindow();
    std::atomic<bool> woken{false};
    std::thread other([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        woken = true;
        tasks.wake();
    });
    tasks.waitWithoutWindow();
    EXPECT_TRUE(woken) << "the sleep ended before anything woke it";
    other.join();
}

}  // namespace
