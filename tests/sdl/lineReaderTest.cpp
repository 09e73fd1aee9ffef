#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "platform/terminal/lineReader.h"

using namespace kalmeron;

namespace {

using Lines = std::vector<std::string>;

// A file holding `bytes`, open for reading at its start; removed at once.
int fileWith(const std::string& bytes) {
    char name[] = "/tmp/kalmeron-lines.XXXXXX";
    int fd = mkstemp(name);
    unlink(name);
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    lseek(fd, 0, SEEK_SET);
    return fd;
}

Lines allLines(LineReader& reader) {
    Lines lines;
    while (auto line = reader.next()) lines.push_back(*line);
    return lines;
}

TEST(LineReader, LinesEndAtLfOrCrLfAndAreCutAt255) {
    const std::string cut(maxInputLine, 'a');
    struct Case {
        std::string input;
        Lines lines;
    } cases[] = {
        {"", {}},
        {"1\n2\r\n\n4", {"1", "2", "", "4"}},
        {"\r\r\n\r", {"\r", "\r"}},
        {cut + "\r\nnext\n", {cut, "next"}},
        {cut + "b\r\n", {cut}},
        {cut + "bbbb\rcc\ndone\n", {cut, "done"}},
        {cut.substr(1) + "\r\r\n", {cut.substr(1) + "\r"}},
        {std::string(200000, 'x') + "\r\nafter a line longer than any block\n",
         {std::string(maxInputLine, 'x'), "after a line longer than any block"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.substr(0, 40));
        int fd = fileWith(c.input);
        {
            LineReader reader(fd);
            EXPECT_EQ(allLines(reader), c.lines);
            EXPECT_EQ(reader.next(), std::nullopt);  // the end stays the end
        }
        close(fd);
    }
}

TEST(LineReader, ReadsAPipeInBlocksAndGivesWhatItReadAheadBackToAFile) {
    // Two lines sent at once are both taken by the first block read.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_EQ(write(ends[1], "1\n2\n", 4), 4);
    {
        LineReader reader(ends[0]);
        EXPECT_EQ(reader.next(), "1");
        int flags = fcntl(ends[0], F_GETFL);
        fcntl(ends[0], F_SETFL, flags | O_NONBLOCK);
        char left;
        EXPECT_EQ(read(ends[0], &left, 1), -1);
        fcntl(ends[0], F_SETFL, flags);
        EXPECT_EQ(reader.next(), "2");
    }
    close(ends[0]);
    close(ends[1]);

    // From a file, whoever reads after the reader starts right after its last line.
    int fd = fileWith("first\r\nsecond\nthird\n");
    {
        LineReader reader(fd);
        EXPECT_EQ(reader.next(), "first");
    }
    char rest[64] = {};
    EXPECT_EQ(read(fd, rest, sizeof rest), 13);
    EXPECT_STREQ(rest, "second\nthird\n");
    close(fd);
}

TEST(LineReader, AnEventWhileWaitingOrPendingBeforeALineRunsTheHandler) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    int interrupt = eventfd(0, EFD_NONBLOCK);
    std::atomic<int> events = 0;
    LineReader reader(ends[0]);

    // While the reader waits, an event comes first and the line after it.
    std::thread writer([&] {
        eventfd_write(interrupt, 1);
        while (events == 0) std::this_thread::yield();
        [[maybe_unused]] ssize_t written = write(ends[1], "a\nb\n", 4);
    });
    EXPECT_EQ(reader.next(interrupt, [&] { ++events; }), "a");
    writer.join();
    EXPECT_EQ(events, 1);

    // "b" was read ahead with "a": an event already pending is still seen.
    eventfd_write(interrupt, 1);
    EXPECT_EQ(reader.next(interrupt, [&] { ++events; }), "b");
    EXPECT_EQ(events, 2);
    close(interrupt);
    close(ends[0]);
    close(ends[1]);
}

// A broken interrupt descriptor (closed, say) must not turn the wait into a
// spin: the poll would report it at once, every time.
TEST(LineReader, ABrokenInterruptIsDroppedNotPolledForever) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    int closed = eventfd(0, 0);
    close(closed);
    LineReader reader(ends[0]);
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        [[maybe_unused]] ssize_t written = write(ends[1], "late\n", 5);
    });
    timespec before{}, after{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &before);
    EXPECT_EQ(reader.next(closed), "late");
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &after);
    writer.join();
    double busySeconds = double(after.tv_sec - before.tv_sec) + (after.tv_nsec - before.tv_nsec) * 1e-9;
    EXPECT_LT(busySeconds, 0.1) << "the reader spun while it waited";
    close(ends[0]);
    close(ends[1]);
}

}  // namespace
