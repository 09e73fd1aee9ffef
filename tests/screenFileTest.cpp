/*
 * Checks how saveScreenFile names and writes pictures in a directory that it is given only as an
 * open descriptor. Each test gets a fresh temporary directory and a frame of palette indices,
 * calls save(), and compares the returned name and the bytes on disk.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "console/palette.h"
#include "platform/sdl/screenFile.h"

using namespace kalmeron;

namespace {

namespace fs = std::filesystem;

std::string contentsOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class ScreenFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kalmeron-screen.XXXXXX";
        // mkdtemp replaces the Xs in place, so pattern must be a writable array and holds the real
        // path afterwards.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        dirFd = open(pattern, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(dirFd, 0);
        for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint8_t(i % 16);
    }
    void TearDown() override {
        if (dirFd >= 0) close(dirFd);
        fs::remove_all(dir);
    }

    std::optional<std::string> save() { return saveScreenFile(dirFd, frame.data(), modeTwelvePalette()); }

    fs::path dir;
    int dirFd = -1;
    std::vector<uint8_t> frame = std::vector<uint8_t>(frameWidth * frameHeight);
};

TEST_F(ScreenFileTest, TakesTheNextFreeNumberAndNeverOverwrites) {
    std::ofstream(dir / "kalmeron-0001.png") << "someone's file";
    std::ofstream(dir / "kalmeron-0003.png") << "another";
    // With 0001 and 0003 taken, the first save fills the gap at 0002 and the second skips to 0004.
    EXPECT_EQ(save(), "kalmeron-0002.png");
    EXPECT_EQ(save(), "kalmeron-0004.png");
    EXPECT_EQ(contentsOf(dir / "kalmeron-0001.png"), "someone's file");
    EXPECT_EQ(contentsOf(dir / "kalmeron-0003.png"), "another");
    std::string written = contentsOf(dir / "kalmeron-0002.png");
    EXPECT_EQ(written.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(written, contentsOf(dir / "kalmeron-0004.png"));
}

TEST_F(ScreenFileTest, UnwritableDirectoryGivesNoName) {
    // A directory that is gone refuses new files even to root.
    fs::remove(dir);
    // dirFd still refers to the removed directory, so it is the creation of a file that fails.
    EXPECT_EQ(save(), std::nullopt);
    fs::create_directory(dir);
}

}  // namespace
