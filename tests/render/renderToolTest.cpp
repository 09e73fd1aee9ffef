/*
 * Runs the command-line renderer inside the test process, through runRender with captured streams,
 * and checks its status, messages, files and pixels. Pictures are read back through libpng and
 * compared with the interactive program's screen at normal size, or with the reference scan at
 * larger scales. The status is 0 for success, 1 for a run-time error that still gives a picture, 2
 * for a refused command line and 3 for output that cannot be written. Some tests change the
 * current folder, signal handling or file size limit of the whole process, and put them back
 * afterwards.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <csignal>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "app/render/commandLine.h"
#include "app/render/movieCommandLine.h"
#include "app/render/parameterCheck.h"
#include "app/render/progressLine.h"
#include "app/render/renderTool.h"
#include "console/palette.h"
#include "renderer/versionNotice.h"
#include "capturedStream.h"
#include "programRun.h"
#include "referencePicture.h"

using namespace kalmeron;

namespace {

struct ToolRun {
    int status;
    std::string out, err;
};

ToolRun runTool(const std::vector<std::string>& args) {
    CapturedStream out, err;
    UnfinishedFile unfinished;
    // The two flags tell whether standard error and then standard output is a terminal. Both are
    // false here, so no progress line is drawn and a picture may go to standard output.
    int status = runRender(args, {out.file, err.file, false, false}, unfinished);
    return {status, out.text(), err.text()};
}

// With standard output going to `out` instead.
ToolRun runToolInto(std::FILE* out, const std::vector<std::string>& args) {
    CapturedStream err;
    UnfinishedFile unfinished;
    int status = runRender(args, {out, err.file, false, false}, unfinished);
    // The stream belongs to the caller, who closes it; nothing is read back from it, so out is
    // empty.
    return {status, "", err.text()};
}

// What a PNG file holds, read back through libpng.
struct DecodedPng {
    // Becomes true only when the file was read to its end. The other fields may be partly filled
    // without it, so tests look at valid first.
    bool valid = false;
    int colourType = -1, bitDepth = 0;
    png_uint_32 width = 0, height = 0;
    std::vector<Rgb> palette;
    std::vector<uint8_t> indices;  // one a pixel
    std::map<std::string, std::string> texts;  // the text chunks before the pixels, by keyword
};

// Holds a reference, not a copy, so the string has to outlive the reading; next is the offset of
// the first byte not yet taken.
struct MemoryReader {
    const std::string& bytes;
    size_t next = 0;
};

// libpng expects exactly length bytes from this callback and has no return value to hear of fewer.
// png_error does not return either: it jumps back to the setjmp in readPng, so a file that is cut
// short ends the reading there.
void readFromMemory(png_structp png, png_bytep into, size_t length) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (reader->next + length > reader->bytes.size()) png_error(png, "truncated");
    std::copy_n(reader->bytes.data() + reader->next, length, into);
    reader->next += length;
}

bool readPng(png_structp png, png_infop info, MemoryReader& reader, DecodedPng& decoded) {
    // libpng reports an error by jumping back to this line, where setjmp then gives a value other
    // than 0. What has been decoded and the libpng structures belong to decodePng, which still
    // frees them after a failure.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, &reader, readFromMemory);
    png_read_info(png, info);
    decoded.width = png_get_image_width(png, info);
    decoded.height = png_get_image_height(png, info);
    decoded.colourType = png_get_color_type(png, info);
    decoded.bitDepth = png_get_bit_depth(png, info);
    png_textp texts = nullptr;
    int textCount = png_get_text(png, info, &texts, nullptr);
    for (int i = 0; i < textCount; ++i) decoded.texts[texts[i].key] = std::string(texts[i].text, texts[i].text_length);
    png_colorp colours = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &colours, &count))
        for (int i = 0; i < count; ++i) decoded.palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
    // The pixels are stored as one index each, which only a palette picture allows. The size limit
    // keeps a damaged header from asking for a huge buffer; it also means that a poster of scale 7
    // or more, at least 4480 wide, cannot be decoded here.
    if (decoded.colourType != PNG_COLOR_TYPE_PALETTE || decoded.width > 4096 || decoded.height > 4096) return false;
    // Has to come before png_read_update_info, which settles the layout of the rows. Without it a
    // 4-bit file would give two pixels in each byte and fill only half of every row. The bit depth
    // was read earlier and still tells the file's own.
    png_set_packing(png);  // one index a byte
    png_read_update_info(png, info);
    decoded.indices.resize(size_t(decoded.width) * decoded.height);
    for (png_uint_32 y = 0; y < decoded.height; ++y) png_read_row(png, decoded.indices.data() + y * decoded.width, nullptr);
    // Reading on to the end chunk makes a file that breaks off after its last row count as invalid
    // too.
    png_read_end(png, nullptr);
    return true;
}

DecodedPng decodePng(const std::string& bytes) {
    DecodedPng decoded;
    MemoryReader reader{bytes};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    decoded.valid = readPng(png, info, reader, decoded);
    // Reached after a failed read as well, because readPng catches the jump and returns.
    png_destroy_read_struct(&png, &info, nullptr);
    return decoded;
}

// A file that cannot be opened gives an empty string, which decodePng then finds invalid, so
// callers need no check of their own.
std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The interactive program given the same entries at its prompts, with its
// standard output redirected so that a report goes there and not over the
// picture.
struct InteractiveRun {
    std::vector<uint8_t> frame;
    std::string report;  // the run-time error's line, empty if none
    Rgb palette[16];
};

InteractiveRun interactiveRun(const std::vector<std::string>& entries) {
    FakePlatform platform;
    platform.stdoutIsConsole = false;
    // The carriage return is the Enter key that ends each entry.
    for (const std::string& line : entries) platform.typeText(line + "\r");
    runProgramOn(platform);
    InteractiveRun run{platform.shownFrame, {}, {}};
    std::copy(std::begin(platform.palette), std::end(platform.palette), run.palette);
    // The prompt for y2 is the last one, so what follows it is the scan's output. A report begins
    // on a new line there, and is the text between the first two line breaks.
    const std::string lastPrompt = "y2 ?default=4? ";
    std::string after = platform.output.substr(platform.output.rfind(lastPrompt) + lastPrompt.size());
    if (after.starts_with("\r\n")) run.report = after.substr(2, after.find("\r\n", 2) - 2);
    return run;
}

bool samePalette(const std::vector<Rgb>& a, const Rgb (&b)[16]) {
    // The loop reads sixteen entries, so a shorter palette has to be turned away first.
    if (a.size() != 16) return false;
    for (int i = 0; i < 16; ++i)
        if (a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b) return false;
    return true;
}

// Where a test may write files; removed with everything in it afterwards.
struct ScratchDirectory {
    std::filesystem::path path;
    ScratchDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "renderToolTest-XXXXXX").string();
        // mkdtemp puts the unique name into the pattern itself, so it needs a string it may write
        // to. The folder is new for each object, and runs at the same time do not meet in it.
        path = mkdtemp(pattern.data());
    }
    // Links are removed themselves and not followed, so what they point to outside the folder
    // stays.
    ~ScratchDirectory() { std::filesystem::remove_all(path); }
};

// Every name under `folder`, relative to it, hidden ones included.
std::set<std::string> namesIn(const std::filesystem::path& folder) {
    // A link is listed under its own name and not followed, so links that point at each other do
    // no harm. The set makes the order in which the folder is read unimportant.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        names.insert(entry.path().lexically_relative(folder).string());
    return names;
}

TEST(RenderTool, HelpVersionAndRefusalsWriteNoPicture) {
    ScratchDirectory scratch;
    std::string path = (scratch.path / "picture.png").string();

    ToolRun help = runTool({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, std::string(usageText) + movieUsageText);
    EXPECT_EQ(help.err, "");
    ToolRun version = runTool({"-V"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("kalmeron-render " KALMERON_VERSION "\n") + versionNotice);

    const std::string tryHelp = "Try 'kalmeron-render --help' for more information.\n";
    // A bad number gets a line of its own, and the first case has two. Mistakes in the options or
    // in how many numbers there are end with the hint at --help instead.
    struct Case {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"-o", path, "1", "2", "1e39", "2", "abc"},
         "kalmeron-render: x2: '1e39' is out of range (Overflow)\nkalmeron-render: y2: 'abc' is not a number\n"},
        {{"-o", path, "1", "2", "4", "2"},
         "kalmeron-render: five numbers are needed, FIRSTSTEP X1 X2 Y1 Y2; got 4\n" + tryHelp},
        {{"-o", "-", "--x", "1", "2", "4", "2", "4"}, "kalmeron-render: unknown option '--x'\n" + tryHelp},
        {{"-o", path, "--scale", "33", "1", "2", "4", "2", "4"},
         "kalmeron-render: --scale wants a whole number from 1 to 32, not '33'\n" + tryHelp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        ToolRun run = runTool(c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(std::filesystem::exists(path));
    }

    // The command line is in order here and only the output fails, so the status is 3 and not 2.
    // The missing folder is not created on the way.
    std::string nowhere = (scratch.path / "no such folder" / "x.png").string();
    ToolRun unwritable = runTool({"-o", nowhere, "250", "2", "4", "2", "4"});
    EXPECT_EQ(unwritable.status, 3);
    EXPECT_NE(unwritable.err.find("No such file or directory"), std::string::npos) << unwritable.err;
    EXPECT_TRUE(std::filesystem::is_empty(scratch.path));
}

// A picture is never poured onto a terminal, whichever name the terminal
// goes by: the output is judged by what was opened.
TEST(RenderTool, AnOutputThatIsATerminalIsRefusedBeforeTheScan) {
    // openpty gives two connected ends: what is written to terminal can be read from controller,
    // which is how the end of the test finds out whether anything was written.
    int controller = -1, terminal = -1;
    ASSERT_EQ(openpty(&controller, &terminal, nullptr, nullptr, nullptr), 0);
    std::string terminalPath = ttyname(terminal);
    ScratchDirectory scratch;
    std::filesystem::create_symlink(terminalPath, scratch.path / "link.png");
    // /dev/fd/N names an open descriptor of the process that looks it up, and the tool runs in
    // this one, so the number is valid for it.
    const std::string byNumber = "/dev/fd/" + std::to_string(terminal);
    const std::string tryHelp = "Try 'kalmeron-render --help' for more information.\n";
    auto named = [&](const std::string& path) {
        return "kalmeron-render: '" + path + "' is a terminal: give -o FILE, or -o - with standard output redirected\n" +
               tryHelp;
    };
    // The first four cases have captured streams and only the flags call them terminals. The
    // others leave the flags false and name the real terminal, by descriptor, by its own path or
    // through a link.
    struct Case {
        std::string path;
        bool outIsTerminal, errIsTerminal;
        std::string err;
    } cases[] = {
        {"-", true, false, "kalmeron-render: standard output is a terminal: redirect it, or give -o FILE\n" + tryHelp},
        {"/dev/stdout", true, false,
         "kalmeron-render: standard output is a terminal: redirect it, or give -o FILE\n" + tryHelp},
        {"/dev/stderr", false, true, named("/dev/stderr")},
        {"/proc/self/fd/2", false, true, named("/proc/self/fd/2")},
        {byNumber, false, false, named(byNumber)},
        {"/proc/self/fd/" + std::to_string(terminal), false, false, named("/proc/self/fd/" + std::to_string(terminal))},
        {terminalPath, false, false, named(terminalPath)},
        {(scratch.path / "link.png").string(), false, false, named((scratch.path / "link.png").string())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CapturedStream out, err;
        UnfinishedFile unfinished;
        // The streams take the flag of standard error first, the reverse of their order in Case.
        int status =
            runRender({"-o", c.path, "1", "2", "4", "2", "4"}, {out.file, err.file, c.errIsTerminal, c.outIsTerminal},
                      unfinished);
        EXPECT_EQ(status, 2);
        EXPECT_EQ(out.text(), "");
        EXPECT_EQ(err.text(), c.err);
    }
    // Nothing reached the terminal, and no file was left beside the link.
    int waiting = -1;
    // FIONREAD gives the number of bytes waiting to be read at the controlling end.
    EXPECT_EQ(ioctl(controller, FIONREAD, &waiting), 0);
    EXPECT_EQ(waiting, 0);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.path), {}), 1);
    close(terminal);
    close(controller);
}

TEST(RenderTool, PictureIsTheInteractiveProgramsFrame) {
    const std::vector<std::string> entries = {"250", "2", "4", "2", "4"};
    InteractiveRun expected = interactiveRun(entries);
    ASSERT_EQ(expected.frame.size(), size_t(frameWidth * frameHeight));
    ASSERT_EQ(expected.report, "");

    ScratchDirectory scratch;
    std::string named = (scratch.path / "named.png").string();
    // Without -o, the next free numbered name in the current folder, as
    // Print Screen takes it: someone's file there is left alone.
    std::ofstream(scratch.path / "kalmeron-0001.png") << "someone's file";
    // The current folder belongs to the whole process, so it is kept here and put back right after
    // the run, before any check that could leave the test early.
    std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(scratch.path);
    ToolRun toDefault = runTool({"--threads", "1", "250", "2", "4", "2", "4"});
    std::filesystem::current_path(before);

    std::vector<std::pair<std::string, std::string>> pictures;  // how, the PNG's bytes
    EXPECT_EQ(toDefault.status, 0) << toDefault.err;
    EXPECT_EQ(toDefault.out, "kalmeron-0002.png\n");
    EXPECT_EQ(fileBytes(scratch.path / "kalmeron-0001.png"), "someone's file");
    pictures.emplace_back("sequential, default name", fileBytes(scratch.path / "kalmeron-0002.png"));
    // &HFA is 250, so this has to be the same picture as the other two, with the number written in
    // hexadecimal.
    ToolRun toFile = runTool({"-o", named, "&HFA", "2", "4", "2", "4"});
    EXPECT_EQ(toFile.status, 0) << toFile.err;
    pictures.emplace_back("all cores, -o FILE", fileBytes(named));
    ToolRun toOut = runTool({"--threads", "2", "-o", "-", "250", "2", "4", "2", "4"});
    EXPECT_EQ(toOut.status, 0) << toOut.err;
    EXPECT_EQ(toOut.err, "");
    pictures.emplace_back("two threads, standard output", toOut.out);

    // All three are held to one frame: neither the number of threads nor the destination nor the
    // spelling of a number may change a pixel.
    for (const auto& [how, bytes] : pictures) {
        SCOPED_TRACE(how);
        DecodedPng png = decodePng(bytes);
        ASSERT_TRUE(png.valid);
        EXPECT_EQ(png.width, png_uint_32(frameWidth));
        EXPECT_EQ(png.height, png_uint_32(frameHeight));
        EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_PALETTE);
        // Sixteen colours fit in 4 bits, so each byte of a row holds two pixels.
        EXPECT_EQ(png.bitDepth, 4);
        EXPECT_TRUE(samePalette(png.palette, expected.palette));
        ASSERT_EQ(png.indices, expected.frame);
    }
    std::set<uint8_t> colours(expected.frame.begin(), expected.frame.end());
    EXPECT_GT(colours.size(), 4u);  // a picture, not a blank
}

// --verbose tells the route on standard error, before any report, and
// changes nothing on standard output.
TEST(RenderTool, VerboseTellsTheRouteOnStandardErrorAlone) {
    // First steps of 257.5 and -1 take the reference route on one thread although four are
    // allowed. With -1 the scan also ends in a run-time error, so the status is 1 and a report
    // follows the route's line.
    struct Case {
        std::vector<std::string> args;
        const char* route;  // the start of its line
        int status;
    } cases[] = {
        {{"--threads", "1", "1", "2", "4", "2", "4"}, "lanes on 1 thread: one thread; ", 0},
        {{"--threads", "4", "257.5", "2", "4", "2", "4"}, "reference on 1 thread: ", 0},
        {{"--threads", "4", "-1", "2", "4", "2", "4"}, "reference on 1 thread: ", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        std::vector<std::string> args = {"-o", "-"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ToolRun plain = runTool(args);
        args.insert(args.begin(), "--verbose");
        ToolRun verbose = runTool(args);
        EXPECT_EQ(verbose.status, c.status);
        EXPECT_EQ(plain.status, c.status);
        // Compared inside EXPECT_TRUE so that a failure does not print two PNG files.
        EXPECT_TRUE(verbose.out == plain.out);
        const std::string line = std::string("kalmeron-render: route: ") + c.route;
        EXPECT_TRUE(verbose.err.starts_with(line)) << verbose.err;
        std::string firstLine = verbose.err.substr(0, verbose.err.find('\n') + 1);
        EXPECT_EQ(verbose.err.substr(firstLine.size()), plain.err);  // the rest as without it
    }
}

TEST(RenderTool, RunTimeErrorReportsAndStillWritesThePictureDrawnUpToIt) {
    struct Case {
        std::vector<std::string> entries;
        const char* message;
        int firstBlankRow;  // the rows above it are drawn
    } cases[] = {
        // Rows of rate 2E13 and more overflow in their first sum step; the rows above are drawn.
        {{"256", "0", "0", "0", "4e14"}, "Overflow", 22},
        {{"-1", "2", "4", "2", "4"}, "Subscript out of range", 0},  // at the first point
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The interactive program sets both the report and the pixels, so the tool has to stop at
        // the same point with the same message, with only its own name put in front.
        InteractiveRun expected = interactiveRun(c.entries);
        ASSERT_TRUE(expected.report.starts_with(std::string(c.message) + " in line")) << expected.report;
        // With four threads later rows could be drawn before the error is met; none of them may
        // show in the picture.
        for (const char* threads : {"1", "4"}) {
            SCOPED_TRACE(threads);
            std::vector<std::string> args = {"--threads", threads, "-o", "-"};
            args.insert(args.end(), c.entries.begin(), c.entries.end());
            ToolRun run = runTool(args);
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.err, "kalmeron-render: " + expected.report + "\n");
            DecodedPng png = decodePng(run.out);
            ASSERT_TRUE(png.valid);
            ASSERT_EQ(png.indices, expected.frame);
        }
        auto firstBlank = expected.frame.begin() + c.firstBlankRow * frameWidth;
        // With firstBlankRow 0 this range is empty and the check holds by itself; the next one
        // then asks for a wholly black frame.
        EXPECT_TRUE(std::all_of(expected.frame.begin(), firstBlank, [](uint8_t a) { return a != 0; }));
        EXPECT_TRUE(std::all_of(firstBlank, expected.frame.end(), [](uint8_t a) { return a == 0; }));
    }
}

TEST(RenderTool, WritesThroughSymbolicLinksAndLeavesNoTemporaryFile) {
    namespace fs = std::filesystem;
    ScratchDirectory scratch;
    fs::create_directory(scratch.path / "pictures");
    std::ofstream(scratch.path / "pictures" / "real.png") << "old";
    // A mode of 0640 differs from both the usual 0644 of a new file and the 0600 of a temporary
    // one, so a mode that was not carried over is noticed below.
    fs::permissions(scratch.path / "pictures" / "real.png", fs::perms(0640));
    // A relative link resolves from the link's own folder, and a chain of them to the end.
    fs::create_symlink("real.png", scratch.path / "pictures" / "inner.png");
    // This link leads to pictures/inner.png and from there to real.png beside it. If the second
    // step were resolved from the outer folder, a stray real.png would appear there and the list
    // of names at the end would differ.
    fs::create_symlink("pictures/inner.png", scratch.path / "link.png");
    fs::create_symlink("pictures/new.png", scratch.path / "dangling.png");

    // The dangling link's target does not exist yet and has to be created where the link points.
    for (const char* name : {"link.png", "dangling.png"}) {
        ToolRun run = runTool({"-o", (scratch.path / name).string(), "250", "2", "4", "2", "4"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "");
    }
    // Renaming a finished picture onto the name that was given would put a plain file in the
    // link's place, so the links themselves are checked as well as their targets.
    EXPECT_TRUE(fs::is_symlink(scratch.path / "link.png"));
    EXPECT_TRUE(fs::is_symlink(scratch.path / "pictures" / "inner.png"));
    EXPECT_TRUE(fs::is_symlink(scratch.path / "dangling.png"));
    for (const char* name : {"real.png", "new.png"}) {
        SCOPED_TRACE(name);
        fs::path written = scratch.path / "pictures" / name;
        // symlink_status looks at the name itself, where status would follow a link and hide that
        // one was there.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(written)));
        EXPECT_TRUE(decodePng(fileBytes(written)).valid);
    }
    // The replaced file keeps its mode.
    EXPECT_EQ(fs::status(scratch.path / "pictures" / "real.png").permissions(), fs::perms(0640));
    EXPECT_EQ(namesIn(scratch.path), (std::set<std::string>{"dangling.png", "link.png", "pictures",
                                                            "pictures/inner.png", "pictures/new.png",
                                                            "pictures/real.png"}));
}

TEST(RenderTool, TakesEveryNameTheShellsRedirectionTakesAndRefusesTheRest) {
    namespace fs = std::filesystem;
    ScratchDirectory scratch;
    fs::create_symlink("loopB", scratch.path / "loopA");
    fs::create_symlink("loopA", scratch.path / "loopB");
    fs::create_directory(scratch.path / "folder");
    const std::set<std::string> before = namesIn(scratch.path);
    // A name of this length leaves no room for a suffix, so a temporary file named by adding to
    // the target's name would fail here although the target itself is allowed.
    const std::string longest(251, 'n');  // 255 bytes with ".png", the most a name may have
    // The final slash makes "missing.png/" the name of a folder even though nothing is there. The
    // last case has 251 + 5 = 256 bytes, one too many.
    struct Case {
        std::string path;
        std::string error;  // empty: written
    } cases[] = {
        {longest + ".png", ""},
        {"loopA", "Too many levels of symbolic links"},
        {"folder", "Is a directory"},
        {"missing.png/", "Is a directory"},
        {longest + "x.png", "File name too long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.substr(0, 20));
        ToolRun run = runTool({"-o", (scratch.path / c.path).string(), "250", "2", "4", "2", "4"});
        std::set<std::string> expected = before;
        if (c.error.empty()) {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_TRUE(decodePng(fileBytes(scratch.path / c.path)).valid);
            expected.insert(c.path);
        } else {
            EXPECT_EQ(run.status, 3);
            // The line break belongs to the text looked for, so the system's message has to end
            // its line.
            EXPECT_NE(run.err.find(": " + c.error + "\n"), std::string::npos) << run.err;
        }
        EXPECT_EQ(namesIn(scratch.path), expected);  // no temporary file either
        // Each case starts from the same folder, which is what before describes.
        if (c.error.empty()) fs::remove(scratch.path / c.path);
    }
    EXPECT_EQ(fs::read_symlink(scratch.path / "loopA"), "loopB");
    EXPECT_EQ(fs::read_symlink(scratch.path / "loopB"), "loopA");
}

TEST(RenderTool, AFailedWriteToStandardOutputIsAnError) {
    ScratchDirectory scratch;
    // The last case gives no -o and would put its picture in the current folder, so that folder
    // has to be one whose contents can be checked.
    std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(scratch.path);
    struct Case {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"--help"}, "kalmeron-render: cannot write to standard output: No space left on device\n"},
        {{"-V"}, "kalmeron-render: cannot write to standard output: No space left on device\n"},
        // The chosen name cannot be told: the picture is not kept either.
        {{"250", "2", "4", "2", "4"},
         "kalmeron-render: cannot write the name kalmeron-0001.png to standard output: No space left on device; "
         "the picture is not kept\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        // Opening /dev/full succeeds and writing to it fails. stdio holds short texts back in its
        // buffer, so the tool has to flush and look at the result to learn of the failure before
        // it returns its status.
        std::FILE* full = std::fopen("/dev/full", "w");
        ASSERT_NE(full, nullptr);
        ToolRun run = runToolInto(full, c.args);
        std::fclose(full);
        EXPECT_EQ(run.status, 3);
        EXPECT_EQ(run.err, c.err);
        EXPECT_TRUE(std::filesystem::is_empty(scratch.path));
    }
    std::filesystem::current_path(before);
}

TEST(RenderScale, ScaleOneIsThePictureWithoutTheOptionByteForByte) {
    ToolRun plain = runTool({"-o", "-", "250", "2", "4", "2", "4"});
    ToolRun scaled = runTool({"-o", "-", "--scale", "1", "250", "2", "4", "2", "4"});
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(scaled.status, 0) << scaled.err;
    // Two runs that wrote nothing would be equal as well.
    ASSERT_FALSE(plain.out.empty());
    // The PNG's Comment carries the command line, so equal bytes also mean that a scale of 1 is
    // left out of it.
    EXPECT_EQ(plain.out, scaled.out);
}

// A poster is the reference scan's picture of the larger screen, on one
// thread and on several, a run-time error's included.
TEST(RenderScale, PostersAreTheReferenceScansPictureOfTheLargerScreen) {
    struct Case {
        std::vector<std::string> numbers;
        int scale;
        const char* report;  // the start of the error's line; empty: none
    } cases[] = {
        {{"250", "2", "4", "2", "4"}, 2, ""},
        {{"250", "2", "4", "2", "4"}, 3, ""},
        {{"254", "-3", "12", "-3", "12"}, 2, ""},
        // Rows of rate 2E13 and more overflow in their first sum step, halfway down the first black row's.
        {{"256", "0", "0", "0", "4e14"}, 2, "Overflow in line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.numbers) + " at scale " + std::to_string(c.scale));
        ParameterCheck check = checkParameters(c.numbers);
        ASSERT_TRUE(check.accepted);
        // Computed once for each case, outside the loop over the threads, so that both runs are
        // held to the same picture.
        ReferencePicture expected = referencePicture(check.parameters, c.scale);
        // The table and the reference scan have to agree on whether the case ends in an error, or
        // the status expected below would be wrong.
        ASSERT_EQ(expected.failure.has_value(), *c.report != '\0');
        std::set<uint8_t> colours(expected.attributes.begin(), expected.attributes.end());
        EXPECT_GT(colours.size(), 2u);  // a picture, not a blank
        for (const char* threads : {"1", "4"}) {
            SCOPED_TRACE(threads);
            std::vector<std::string> args = {"--threads", threads, "-o", "-", "-s", std::to_string(c.scale)};
            args.insert(args.end(), c.numbers.begin(), c.numbers.end());
            ToolRun run = runTool(args);
            EXPECT_EQ(run.status, *c.report ? 1 : 0) << run.err;
            EXPECT_TRUE(run.err.starts_with(std::string(*c.report ? "kalmeron-render: " : "") + c.report)) << run.err;
            DecodedPng png = decodePng(run.out);
            ASSERT_TRUE(png.valid);
            EXPECT_EQ(png.width, png_uint_32(640 * c.scale));
            EXPECT_EQ(png.height, png_uint_32(480 * c.scale));
            EXPECT_EQ(png.bitDepth, 4);
            EXPECT_TRUE(samePalette(png.palette, modeTwelvePalette()));
            EXPECT_TRUE(png.indices == expected.attributes) << "the picture differs from the reference scan's";
        }
    }
}

// A stream that takes `room` bytes and then fails every write with `error`.
struct FailingStream {
    // Declared before file and so set before the stream exists, as is error; the stream's write
    // function uses both.
    size_t room;
    int error;
    // The stream keeps this object's address as its cookie, so the object must not be copied or
    // moved while the stream is open. The functions are read, write, seek and close, and only
    // write is given.
    std::FILE* file = fopencookie(this, "w", {nullptr, &FailingStream::write, nullptr, nullptr});
    // Closing may flush what is still buffered and call write once more. The members are still
    // there while the destructor's body runs.
    ~FailingStream() {
        if (file) std::fclose(file);
    }
    // Whole writes or none: stdio takes a short one for an error without errno.
    static ssize_t write(void* cookie, const char*, size_t size) {
        auto* self = static_cast<FailingStream*>(cookie);
        if (size > self->room) {
            // Once a write has failed, smaller ones must not succeed again. With 2000 bytes of
            // room a write of 1500 leaves 500, one of 600 then fails, and from there on even a
            // single byte does.
            self->room = 0;
            errno = self->error;
            return -1;
        }
        self->room -= size;
        return static_cast<ssize_t>(size);
    }
};

// Under a file size limit, as the tool runs: the write fails instead of the process.
struct FileSizeLimit {
    rlimit was{};
    struct sigaction before {};
    explicit FileSizeLimit(rlim_t bytes) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        // Going over the limit raises SIGXFSZ, which ends the process by default. With the signal
        // ignored the write returns an error instead, so this has to be in place before the limit
        // is lowered.
        sigaction(SIGXFSZ, &ignore, &before);
        getrlimit(RLIMIT_FSIZE, &was);
        // Starting from the old values leaves the hard limit as it was. Only the soft one is
        // lowered, and a process may raise that again without special rights.
        rlimit small = was;
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit() {
        // The limit is lifted before the signal's old handling returns; the other way round, a
        // write in between could end the process.
        setrlimit(RLIMIT_FSIZE, &was);
        sigaction(SIGXFSZ, &before, nullptr);
    }
};

// A poster whose output fails halfway ends with the failure's status and
// message, and leaves no file and no part of one; an existing target stays.
TEST(RenderTool, AWriteThatFailsMidPictureEndsTheRenderAndLeavesNothing) {
    // At scale 8 the picture is 5120 by 3840 pixels, so that its PNG is still being written when
    // 2000 bytes have gone out.
    const std::vector<std::string> poster = {"--scale", "8", "250", "2", "4", "2", "4"};
    auto withPoster = [&](std::vector<std::string> args) {
        args.insert(args.end(), poster.begin(), poster.end());
        return args;
    };
    for (auto [error, message] : {std::pair{ENOSPC, std::string("kalmeron-render: cannot write the picture to standard "
                                                                "output: No space left on device\n")},
                                  std::pair{EPIPE, std::string()}}) {  // a reader that went away: quiet
        SCOPED_TRACE(error);
        FailingStream out{2000, error};
        ToolRun run = runToolInto(out.file, withPoster({"-o", "-"}));
        EXPECT_EQ(run.status, 3);
        EXPECT_EQ(run.err, message);
    }

    ScratchDirectory scratch;
    std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(scratch.path);
    std::ofstream("kept.png") << "someone's picture";
    ToolRun named, numbered;
    {
        // The limit holds for every file the process writes, the test's own included, so the block
        // covers the two runs and nothing more.
        FileSizeLimit limit(2000);
        named = runTool(withPoster({"-o", "kept.png"}));
        numbered = runTool(poster);
    }
    std::filesystem::current_path(before);
    EXPECT_EQ(named.status, 3);
    EXPECT_EQ(named.err, "kalmeron-render: cannot write kept.png: File too large\n");
    EXPECT_EQ(numbered.status, 3);
    EXPECT_EQ(numbered.out, "");
    // No -o was given and the picture never got its number, so the message shows the pattern of
    // the name.
    EXPECT_EQ(numbered.err, "kalmeron-render: cannot write kalmeron-NNNN.png: File too large\n");
    EXPECT_EQ(namesIn(scratch.path), std::set<std::string>{"kept.png"});
    // The old picture has to be whole: a target may be replaced only by a finished picture, not
    // opened and overwritten from the start.
    EXPECT_EQ(fileBytes(scratch.path / "kept.png"), "someone's picture");
}

// The picture says how to draw it again: its Comment is the command line,
// each number written so that the prompts read back the same single.
TEST(RenderTool, APictureCarriesTheCommandLineThatDrawsItAgain) {
    // The numbers are written from the singles they were read as. Singles near 4 are further apart
    // than 0.00000001, so 4.00000001 is read as 4 and comes out as 4, and &HFFFF comes out as -1.
    struct Case {
        std::vector<std::string> args;
        std::string command;
    } cases[] = {
        {{"255", "2", "4", "2", "4"}, "kalmeron-render 255 2 4 2 4"},
        // The fewest digits, in the shorter form: 1d1 is 10, 4e14 is 4e+14.
        {{"-s", "2", "250.4", "&H2", "4.00000001", "2.5#", "1d1"}, "kalmeron-render --scale 2 250.4 2 4 2.5 10"},
        {{"--scale=1", "255", "-.1", "1e-3", "&HFFFF", "3.4028235e38"}, "kalmeron-render 255 -0.1 0.001 -1 3.4028235e+38"},
        {{"256", "0", "0", "0", "4e14"}, "kalmeron-render 256 0 0 0 4e+14"},  // a run-time error's too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        std::vector<std::string> args = {"-o", "-"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ToolRun run = runTool(args);
        // The case that overflows ends with status 1 and still has to carry its command line.
        ASSERT_TRUE(run.status == 0 || run.status == 1) << run.err;
        DecodedPng png = decodePng(run.out);
        ASSERT_TRUE(png.valid);
        EXPECT_EQ(png.texts["Software"], "kalmeron-render " KALMERON_VERSION);
        // Indexing the map gives an empty string when the chunk is missing, so the comparison
        // fails with a message and nothing is read from a missing entry.
        std::string command = png.texts["Comment"];
        EXPECT_EQ(command, c.command);

        // Read back as the tool reads its command line: the same scale and the same singles.
        std::vector<std::string> words;
        for (size_t at = 0, end; at < command.size(); at = end + 1) {
            // find gives npos after the last word, and min turns that into the end of the string.
            // The next start is then one past the end, which stops the loop.
            end = std::min(command.find(' ', at), command.size());
            words.push_back(command.substr(at, end - at));
        }
        ASSERT_EQ(words.front(), "kalmeron-render");
        // The first word is the program's name, which parseCommandLine does not expect among its
        // arguments.
        CommandLine again = parseCommandLine({words.begin() + 1, words.end()});
        CommandLine given = parseCommandLine(args);
        ASSERT_EQ(again.kind, CommandLine::render) << again.problem;
        EXPECT_EQ(again.scale, given.scale);
        ParameterCheck readBack = checkParameters(again.numbers), original = checkParameters(given.numbers);
        ASSERT_TRUE(readBack.accepted);
        // The bytes are compared, not the values, so that even 0 and -0 would count as different.
        EXPECT_EQ(std::memcmp(&readBack.parameters, &original.parameters, sizeof(Entries)), 0);
    }
}

// The progress line is for a person at a terminal: not into a file or a
// pipe, and not when asked to be quiet.
TEST(RenderTool, ProgressOnlyOnATerminalAndNotWhenQuiet) {
    // Begun long ago, as far as the line knows: it shows as soon as it may.
    const std::vector<std::string> args = {"-t", "1", "--scale", "2", "-o", "-", "250", "2", "4", "2", "4"};
    struct Case {
        bool errIsTerminal, quiet, shown;
    } cases[] = {{false, false, false}, {true, true, false}, {true, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.errIsTerminal) + std::to_string(c.quiet));
        std::vector<std::string> given = args;
        if (c.quiet) given.insert(given.begin(), "-q");
        CapturedStream out, err;
        UnfinishedFile unfinished;
        // The line stays quiet for its first second. A start ten seconds back puts that behind it,
        // so the test does not depend on how long the scan takes.
        RenderStreams streams{out.file, err.file, c.errIsTerminal, false, ProgressClock::now() - std::chrono::seconds(10)};
        EXPECT_EQ(runRender(given, streams, unfinished), 0);
        std::string text = err.text();
        if (!c.shown) {
            EXPECT_EQ(text, "");
            continue;
        }
        EXPECT_TRUE(text.starts_with("\r\x1b[Jrow ")) << text;
        // Rows of the picture: the scan's last row lies off it.
        EXPECT_NE(text.find(" of 960 "), std::string::npos) << text;
        EXPECT_EQ(text.find(" of 961 "), std::string::npos) << text;
        EXPECT_NE(text.find(" left"), std::string::npos) << text;
        // The first carriage return ends the last drawing and the second begins the erasing, so
        // nothing of the line is left for the shell's prompt to follow.
        EXPECT_TRUE(text.ends_with("\r\r\x1b[J")) << "not erased";
    }
}

}  // namespace
