#include <gtest/gtest.h>
#include <png.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <csetjmp>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "console/palette.h"
#include "platform/png/screenFile.h"

using namespace kalmeron;

namespace {

namespace fs = std::filesystem;

std::string contentsOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

bool readTexts(png_structp png, png_infop info, std::FILE* in, std::map<std::string, std::string>& texts) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, in);
    png_read_info(png, info);
    png_textp chunks = nullptr;
    int count = png_get_text(png, info, &chunks, nullptr);
    for (int i = 0; i < count; ++i) texts[chunks[i].key] = std::string(chunks[i].text, chunks[i].text_length);
    return true;
}

// The text chunks of a PNG file, read back through libpng, by keyword.
std::map<std::string, std::string> textsOf(const fs::path& path) {
    std::map<std::string, std::string> texts;
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) return texts;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (!readTexts(png, info, in, texts)) texts.clear();
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(in);
    return texts;
}

// As the program writes its entries: whatever it is, the picture must carry that.
std::string bracketed(float value) { return std::string("<").append(std::to_string(value)).append(">"); }

class ScreenFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kalmeron-screen.XXXXXX";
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
    EXPECT_EQ(save(), "kalmeron-0002.png");
    EXPECT_EQ(save(), "kalmeron-0004.png");
    EXPECT_EQ(contentsOf(dir / "kalmeron-0001.png"), "someone's file");
    EXPECT_EQ(contentsOf(dir / "kalmeron-0003.png"), "another");
    std::string written = contentsOf(dir / "kalmeron-0002.png");
    EXPECT_EQ(written.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(written, contentsOf(dir / "kalmeron-0004.png"));
}

// A numbered name only ever holds a whole picture: one that does not fit
// under a file size limit leaves nothing, not even its hidden working file.
TEST_F(ScreenFileTest, APictureThatDoesNotFitLeavesNothing) {
    uint32_t noise = 1;  // a picture that no compression brings under the limit
    for (uint8_t& pixel : frame) pixel = uint8_t((noise = noise * 1664525u + 1013904223u) >> 28);
    struct sigaction ignore {}, before{};
    ignore.sa_handler = SIG_IGN;  // as the program runs: the write fails instead
    sigaction(SIGXFSZ, &ignore, &before);
    rlimit was{};
    getrlimit(RLIMIT_FSIZE, &was);
    rlimit small = was;
    small.rlim_cur = 2048;
    setrlimit(RLIMIT_FSIZE, &small);
    std::optional<std::string> name = save();
    setrlimit(RLIMIT_FSIZE, &was);
    sigaction(SIGXFSZ, &before, nullptr);
    EXPECT_EQ(name, std::nullopt);
    EXPECT_TRUE(fs::is_empty(dir)) << "left: " << fs::directory_iterator(dir)->path();

    EXPECT_EQ(save(), "kalmeron-0001.png");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "a working file was left";
}

// A saved screen names the program, and the five numbers once they are in.
TEST_F(ScreenFileTest, TheSavedScreenSaysWhatDrewIt) {
    using Texts = std::map<std::string, std::string>;
    const std::string software = "kalmeron " KALMERON_VERSION;
    struct Case {
        std::vector<float> entries;
        EntryText entryText;
        Texts texts;
    } cases[] = {
        {{}, bracketed, {{"Software", software}}},
        {{1, 2, 4, 2}, bracketed, {{"Software", software}}},  // at the fifth prompt: not yet
        {{1, 2, 4, 2, -4.5f},
         bracketed,
         {{"Comment", "kalmeron <1.000000> <2.000000> <4.000000> <2.000000> <-4.500000>"}, {"Software", software}}},
        {{1, 2, 4, 2, 4}, nullptr, {{"Software", software}}},  // no way to write them
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries.size());
        std::optional<std::string> name =
            saveScreenFile(dirFd, frame.data(), modeTwelvePalette(), screenTexts(c.entries, c.entryText));
        ASSERT_TRUE(name);
        EXPECT_EQ(textsOf(dir / *name), c.texts);
    }
}

TEST_F(ScreenFileTest, UnwritableDirectoryGivesNoName) {
    // A directory that is gone refuses new files even to root.
    fs::remove(dir);
    EXPECT_EQ(save(), std::nullopt);
    fs::create_directory(dir);
}

}  // namespace
