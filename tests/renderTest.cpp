/*
 * Tests the picture-rendering command line tool from its argument parsing to the bytes it writes,
 * and checks its PNG writer, palette and progress line on the side. Most tool tests call the tool
 * in-process with memory streams in place of its output and error streams, then compare exit
 * status, messages and files left behind. Pictures are decoded again with libpng and compared,
 * pixel by pixel, with the frame the interactive program shows for the same entries, so that
 * program serves as the reference. Files go into a scratch folder that is removed when the test
 * ends, and two tests make it the current folder for a while.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <unistd.h>

#include "app/render/commandLine.h"
#include "app/render/parameterCheck.h"
#include "app/render/progressLine.h"
#include "app/render/renderTool.h"
#include "console/palette.h"
#include "platform/png/indexedPng.h"
#include "renderer/versionNotice.h"
#include "programRun.h"

using namespace kalmeron;

namespace {

// A stream that collects what is written to it.
struct CapturedStream {
    // The order of these members matters: they are initialised from top to bottom, and
    // open_memstream stores through the addresses of the first two. With the stream declared
    // first, the two initialisers would run after it and overwrite what it had stored.
    char* data = nullptr;
    size_t size = 0;
    std::FILE* file = open_memstream(&data, &size);
    // The stream is closed before the buffer is freed, because fclose still flushes into that
    // buffer and may move it. After open_memstream the buffer belongs to the caller, hence the
    // free here.
    ~CapturedStream() {
        if (file) std::fclose(file);
        std::free(data);
    }
    // The flush is what brings the buffer pointer and the size up to date. The result is
    // everything written since the stream was opened, not what came since the last call, so a test
    // that wants the newest part must cut off the earlier text itself.
    std::string text() {
        std::fflush(file);
        return std::string(data, size);
    }
};

struct ToolRun {
    int status;
    std::string out, err;
};

// Runs the tool in this process, on arguments that leave out the program's own name. The last flag
// tells the tool whether standard output is a terminal; it is false here so that "-o -" is
// allowed, while the terminal test passes true.
ToolRun runTool(const std::vector<std::string>& args) {
    CapturedStream out, err;
    UnfinishedFile unfinished;
    int status = runRender(args, {out.file, err.file, false, false}, unfinished);
    return {status, out.text(), err.text()};
}

// With standard output going to `out` instead.
ToolRun runToolInto(std::FILE* out, const std::vector<std::string>& args) {
    // Error text is still collected here, but the given output stream stays the caller's to close,
    // and the returned output text is left empty because nothing captures it.
    CapturedStream err;
    UnfinishedFile unfinished;
    int status = runRender(args, {out, err.file, false, false}, unfinished);
    return {status, "", err.text()};
}

// What a PNG file holds, read back through libpng.
struct DecodedPng {
    bool valid = false;
    int colourType = -1, bitDepth = 0;
    png_uint_32 width = 0, height = 0;
    std::vector<Rgb> palette;
    std::vector<uint8_t> indices;  // one a pixel
};

struct MemoryReader {
    // A reference, not a copy: the string must outlive the reader.
    const std::string& bytes;
    size_t next = 0;
};

// The read callback libpng calls for its input. It has to deliver exactly the length asked for or
// raise an error; png_error does not return but jumps back to the setjmp in readPng, so the copy
// below never runs past the end.
void readFromMemory(png_structp png, png_bytep into, size_t length) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (reader->next + length > reader->bytes.size()) png_error(png, "truncated");
    std::copy_n(reader->bytes.data() + reader->next, length, into);
    reader->next += length;
}

// Kept apart from decodePng because of the jump libpng makes on an error. Whatever owns memory,
// such as the decoded vectors, lives in the caller, and the locals here are plain values, so the
// jump skips no destructor. A new local with a destructor after the setjmp would break that.
bool readPng(png_structp png, png_infop info, MemoryReader& reader, DecodedPng& decoded) {
    // The first pass returns zero and goes on; any later libpng error lands here again with a
    // nonzero value and makes the read fail.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, &reader, readFromMemory);
    png_read_info(png, info);
    decoded.width = png_get_image_width(png, info);
    decoded.height = png_get_image_height(png, info);
    decoded.colourType = png_get_color_type(png, info);
    decoded.bitDepth = png_get_bit_depth(png, info);
    png_colorp colours = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &colours, &count))
        for (int i = 0; i < count; ++i) decoded.palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
    // Checked before the buffer is sized: the limits keep it to 4096 * 4096 bytes, 16 MiB,
    // whatever the header claims, and one byte a pixel is right just for palette images. The
    // fields read so far stay filled in even when this fails.
    if (decoded.colourType != PNG_COLOR_TYPE_PALETTE || decoded.width > 4096 || decoded.height > 4096) return false;
    // A row of 4-bit pixels holds two in each byte; this has libpng spread them out, so a row
    // fills exactly width bytes of the buffer. The bit depth was taken above, before this change,
    // and so remains the file's own.
    png_set_packing(png);  // one index a byte
    png_read_update_info(png, info);
    decoded.indices.resize(size_t(decoded.width) * decoded.height);
    for (png_uint_32 y = 0; y < decoded.height; ++y) png_read_row(png, decoded.indices.data() + y * decoded.width, nullptr);
    // Reads on to the closing chunk, so a file cut off after its last row is also found invalid.
    png_read_end(png, nullptr);
    return true;
}

// Errors come back as a normal return from readPng, so the libpng structures are destroyed on
// success and failure alike. The caller looks at the valid flag first, since the other fields may
// be half filled.
DecodedPng decodePng(const std::string& bytes) {
    DecodedPng decoded;
    MemoryReader reader{bytes};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    decoded.valid = readPng(png, info, reader, decoded);
    png_destroy_read_struct(&png, &info, nullptr);
    return decoded;
}

// A file that cannot be opened gives an empty string, which decodePng then finds invalid, so a
// missing picture fails its test without a check of its own.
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
    // The carriage return stands for the Enter key that ends each entry.
    for (const std::string& line : entries) platform.typeText(line + "\r");
    runProgramOn(platform);
    InteractiveRun run{platform.shownFrame, {}, {}};
    std::copy(std::begin(platform.palette), std::end(platform.palette), run.palette);
    const std::string lastPrompt = "y2 ?default=4? ";
    // The search is for the last occurrence, and what follows the prompt is the output made after
    // the final entry. This relies on the run having got as far as that prompt, so the caller has
    // to give all five entries.
    std::string after = platform.output.substr(platform.output.rfind(lastPrompt) + lastPrompt.size());
    // Takes the text between two line ends. With "\r\nOverflow ...\r\n" the second line end is
    // found at 2 plus the message's length, and subtracting 2 gives that length. If no line end
    // follows the prompt, the report stays empty.
    if (after.starts_with("\r\n")) run.report = after.substr(2, after.find("\r\n", 2) - 2);
    return run;
}

// The second parameter is a reference to an array of exactly 16, so a palette of another length
// does not compile. The vector's size is tested first, as the loop would otherwise read past a
// shorter one.
bool samePalette(const std::vector<Rgb>& a, const Rgb (&b)[16]) {
    if (a.size() != 16) return false;
    for (int i = 0; i < 16; ++i)
        if (a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b) return false;
    return true;
}

// Where a test may write files; removed with everything in it afterwards.
struct ScratchDirectory {
    std::filesystem::path path;
    ScratchDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "renderTest-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs the string's writable buffer, and it
        // creates the folder under a name nobody else has. The path copies the name before the
        // string goes away.
        path = mkdtemp(pattern.data());
    }
    ~ScratchDirectory() { std::filesystem::remove_all(path); }
};

// Every name under `folder`, relative to it, hidden ones included.
std::set<std::string> namesIn(const std::filesystem::path& folder) {
    // The directory iterator does not descend through symbolic links by default, so a link is
    // listed under its own name and links that form a loop do no harm.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        names.insert(entry.path().lexically_relative(folder).string());
    return names;
}

TEST(RenderCommandLine, OptionsAnywhereBeforeTheEndMarkAndMinusNumbers) {
    using V = std::vector<std::string>;
    // The cases cover the ways to spell an option: value apart, joined by "=", glued to a short
    // letter, or a long name cut short, as in "--out". They also fix when a word with a minus is a
    // number: "-1" and "-&H4" are, but after "-o" the next word is the file name even if it is
    // "-1". After "--" even "--help" counts as a number.
    struct Case {
        V args;
        unsigned threads;
        std::string output;  // empty: the next free numbered name
        V numbers;
    } cases[] = {
        {{"1", "2", "4", "2", "4"}, 0, "", {"1", "2", "4", "2", "4"}},
        {{"--threads", "3", "-o", "a.png", "1", "2", "4", "2", "4"}, 3, "a.png", {"1", "2", "4", "2", "4"}},
        {{"1", "2", "--threads=1", "4", "2", "-o", "-", "4"}, 1, "-", {"1", "2", "4", "2", "4"}},
        {{"-t2", "-ob.png", "1", "2", "4", "2", "4"}, 2, "b.png", {"1", "2", "4", "2", "4"}},
        {{"-t", "5", "--output=c.png", "1", "2", "4", "2", "4"}, 5, "c.png", {"1", "2", "4", "2", "4"}},
        {{"--out", "d.png", "--thread=7", "1", "2", "4", "2", "4"}, 7, "d.png", {"1", "2", "4", "2", "4"}},
        {{"-1", "-2", "-", "-e5", ""}, 0, "", {"-1", "-2", "-", "-e5", ""}},
        {{"-4.5", "-.5", "-&H4", "- 1", "-D"}, 0, "", {"-4.5", "-.5", "-&H4", "- 1", "-D"}},
        {{"-o", "-1", "-2", "-3", "-4", "-5", "-6"}, 0, "-1", {"-2", "-3", "-4", "-5", "-6"}},
        {{"1", "-2", "-t", "1", "-3", "-4", "-5"}, 1, "", {"1", "-2", "-3", "-4", "-5"}},
        {{"--", "-o", "--threads", "--help", "--", "x"}, 0, "", {"-o", "--threads", "--help", "--", "x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        CommandLine line = parseCommandLine(c.args);
        // Stops the test at a refused line, and shows why it was refused, before the other fields
        // are compared.
        ASSERT_EQ(line.kind, CommandLine::render) << line.problem;
        EXPECT_EQ(line.threads, c.threads);
        EXPECT_EQ(line.outputPath, c.output);
        EXPECT_EQ(line.numbers, c.numbers);
    }
}

TEST(RenderCommandLine, RefusesBadOptionsAndCounts) {
    using V = std::vector<std::string>;
    // The problem is a part of the expected message, not the whole. Quoted words are cut to 40
    // characters: two dashes and 38 of the 50 z's, then three dots. In "-vo" the unknown letter is
    // named alone, and "-o" after "--" counts towards the six numbers.
    struct Case {
        V args;
        std::string problem;
    } cases[] = {
        {{"1", "2", "4", "2"}, "got 4"},
        {{"1", "2", "4", "2", "4", "5"}, "got 6"},
        {{"--", "1", "2", "4", "2", "-o", "x"}, "got 6"},
        {{"--thread-count", "2", "1", "2", "4", "2", "4"}, "unknown option '--thread-count'"},
        {{"--5", "1", "2", "4", "2", "4"}, "unknown option '--5'"},
        {{"-x", "1", "2", "4", "2", "4"}, "unknown option '-x'"},
        {{"-1", "-vo", "a.png", "2", "4", "2", "4"}, "unknown option '-v'"},
        {{"--threads=2", "-xo", "a.png", "1", "2", "4", "2", "4"}, "unknown option '-x'"},
        {{"--help=yes", "1", "2", "4", "2", "4"}, "option '--help' takes no argument"},
        {{"--threads", "0", "1", "2", "4", "2", "4"}, "not '0'"},
        {{"-t1025", "1", "2", "4", "2", "4"}, "not '1025'"},
        {{"--threads=-2", "1", "2", "4", "2", "4"}, "not '-2'"},
        {{"--threads", "2x", "1", "2", "4", "2", "4"}, "not '2x'"},
        {{"--" + std::string(50, 'z'), "1", "2", "4", "2", "4"}, "unknown option '--" + std::string(38, 'z') + "...'"},
        {{"1", "2", "4", "2", "4", "--threads"}, "option '--threads' needs an argument"},
        {{"1", "2", "4", "2", "4", "-o"}, "option '-o' needs an argument"},
        {{"-o", "", "1", "2", "4", "2", "4"}, "-o needs a file name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        CommandLine line = parseCommandLine(c.args);
        EXPECT_EQ(line.kind, CommandLine::usageError);
        EXPECT_NE(line.problem.find(c.problem), std::string::npos) << line.problem;
    }
    // A request for help or the version is answered even when the count of numbers is wrong, and
    // help also wins over a bad option that comes after it.
    EXPECT_EQ(parseCommandLine({"1", "--help", "--bad"}).kind, CommandLine::help);
    EXPECT_EQ(parseCommandLine({"-1", "-V"}).kind, CommandLine::version);
}

TEST(RenderParameters, TakeWhatThePromptsTake) {
    // Blanks inside a number are dropped, so "1 2" is 12; "&HFFFF" is read as a signed 16-bit
    // value and gives -1; "d" works as an exponent letter like "e"; an empty entry is 0, and so is
    // a number too small to hold.
    struct Case {
        const char* line;
        float value;
    } cases[] = {{"&H4", 4}, {"1 2", 12}, {"2.5#", 2.5f}, {"-1", -1}, {"", 0}, {" 7 ", 7}, {"5%", 5}, {"&HFFFF", -1},
                 {"-1.5e3", -1500}, {"1d2", 100}, {"1e-99999", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The number under test in every place, so each entry is read from its own argument.
        ParameterCheck check = checkParameters({c.line, "0", c.line, "0", c.line});
        ASSERT_TRUE(check.accepted) << testing::PrintToString(check.refusals);
        EXPECT_EQ(check.parameters.firstStep, c.value);
        EXPECT_EQ(check.parameters.x1, 0);
        EXPECT_EQ(check.parameters.x2, c.value);
        EXPECT_EQ(check.parameters.y1, 0);
        EXPECT_EQ(check.parameters.y2, c.value);
    }
}

TEST(RenderParameters, RefusalsNameEachRefusedParameterWithThePromptsMessage) {
    using V = std::vector<std::string>;
    // A percent sign asks for a whole number of 16 bits, so both 5.5 and 40000, which is past
    // 32767, fail to fit, and both are reported in parameter order. 1e39 is well formed but larger
    // than a single can hold, about 3.4e38, and so gets the other message.
    struct Case {
        V numbers;
        V refusals;
    } cases[] = {
        {{"abc", "2", "4", "2", "4"}, {"firstStep: 'abc' is not a number"}},
        {{"1", "1,2", "4", "2", "4"}, {"x1: '1,2' is not a number"}},
        {{"1", "2", "1e39", "2", "4"}, {"x2: '1e39' is out of range (Overflow)"}},
        {{"1", "2", "4", "5.5%", "40000%"},
         {"y1: '5.5%' does not fit its type (Type mismatch)", "y2: '40000%' does not fit its type (Type mismatch)"}},
        {{"1", "2", "4", "2", "5!x"}, {"y2: '5!x' is not a number"}},
        // Long arguments are cut, and control characters would act on the terminal.
        {{"1", "2", "4", "2", std::string(45, 'x')}, {"y2: '" + std::string(40, 'x') + "...' is not a number"}},
        {{"1", "2", "4", "2", "\x1b[2J"}, {"y2: '?[2J' is not a number"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.numbers));
        ParameterCheck check = checkParameters(c.numbers);
        EXPECT_FALSE(check.accepted);
        EXPECT_EQ(check.refusals, c.refusals);
    }
}

TEST(RenderTool, HelpVersionAndRefusalsWriteNoPicture) {
    ScratchDirectory scratch;
    std::string path = (scratch.path / "picture.png").string();

    ToolRun help = runTool({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, usageText);
    EXPECT_EQ(help.err, "");
    ToolRun version = runTool({"-V"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("kalmeron-render " KALMERON_VERSION "\n") + versionNotice);

    // Just the refusals of the command line itself end with this hint; numbers that are well
    // placed but unacceptable get one line for each bad parameter instead.
    const std::string tryHelp = "Try 'kalmeron-render --help' for more information.\n";
    struct Case {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"-o", path, "1", "2", "1e39", "2", "abc"},
         "kalmeron-render: x2: '1e39' is out of range (Overflow)\nkalmeron-render: y2: 'abc' is not a number\n"},
        {{"-o", path, "1", "2", "4", "2"},
         "kalmeron-render: five numbers are needed, FIRSTSTEP X1 X2 Y1 Y2; got 4\n" + tryHelp},
        {{"-o", "-", "--x", "1", "2", "4", "2", "4"}, "kalmeron-render: unknown option '--x'\n" + tryHelp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        ToolRun run = runTool(c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(std::filesystem::exists(path));
    }

    std::string nowhere = (scratch.path / "no such folder" / "x.png").string();
    ToolRun unwritable = runTool({"-o", nowhere, "250", "2", "4", "2", "4"});
    EXPECT_EQ(unwritable.status, 3);
    EXPECT_NE(unwritable.err.find("No such file or directory"), std::string::npos) << unwritable.err;
    // The folder that was missing has not been created either, and no temporary file was left
    // beside it.
    EXPECT_TRUE(std::filesystem::is_empty(scratch.path));
}

TEST(RenderTool, StandardOutputOnATerminalIsRefusedBeforeTheScan) {
    CapturedStream out, err;
    UnfinishedFile unfinished;
    int status = runRender({"-o", "-", "1", "2", "4", "2", "4"}, {out.file, err.file, false, true}, unfinished);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(out.text(), "");
    EXPECT_EQ(err.text(),
              "kalmeron-render: standard output is a terminal: redirect it, or give -o FILE\n"
              "Try 'kalmeron-render --help' for more information.\n");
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
    std::filesystem::path before = std::filesystem::current_path();
    // The current folder belongs to the whole process. It is put back straight after the run and
    // before any check, so a failing assertion cannot leave later tests in a folder that is about
    // to be removed.
    std::filesystem::current_path(scratch.path);
    ToolRun toDefault = runTool({"--threads", "1", "250", "2", "4", "2", "4"});
    std::filesystem::current_path(before);

    std::vector<std::pair<std::string, std::string>> pictures;  // how, the PNG's bytes
    EXPECT_EQ(toDefault.status, 0) << toDefault.err;
    EXPECT_EQ(toDefault.out, "kalmeron-0002.png\n");
    EXPECT_EQ(fileBytes(scratch.path / "kalmeron-0001.png"), "someone's file");
    pictures.emplace_back("sequential, default name", fileBytes(scratch.path / "kalmeron-0002.png"));
    // &HFA is 15 * 16 + 10 = 250, so this is the same picture asked for in another spelling, here
    // with no thread count given.
    ToolRun toFile = runTool({"-o", named, "&HFA", "2", "4", "2", "4"});
    EXPECT_EQ(toFile.status, 0) << toFile.err;
    pictures.emplace_back("all cores, -o FILE", fileBytes(named));
    ToolRun toOut = runTool({"--threads", "2", "-o", "-", "250", "2", "4", "2", "4"});
    EXPECT_EQ(toOut.status, 0) << toOut.err;
    EXPECT_EQ(toOut.err, "");
    pictures.emplace_back("two threads, standard output", toOut.out);

    for (const auto& [how, bytes] : pictures) {
        SCOPED_TRACE(how);
        DecodedPng png = decodePng(bytes);
        ASSERT_TRUE(png.valid);
        EXPECT_EQ(png.width, png_uint_32(frameWidth));
        EXPECT_EQ(png.height, png_uint_32(frameHeight));
        EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_PALETTE);
        EXPECT_EQ(png.bitDepth, 4);
        EXPECT_TRUE(samePalette(png.palette, expected.palette));
        // The indices are the screen's attributes unchanged, so the file can be compared with the
        // frame directly, with no mapping of colours.
        ASSERT_EQ(png.indices, expected.frame);
    }
    std::set<uint8_t> colours(expected.frame.begin(), expected.frame.end());
    EXPECT_GT(colours.size(), 4u);  // a picture, not a blank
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
        InteractiveRun expected = interactiveRun(c.entries);
        ASSERT_TRUE(expected.report.starts_with(std::string(c.message) + " in line")) << expected.report;
        // The same report and the same frame are expected with one thread and with four, so rows
        // another thread may have computed beyond the failing point must not show in the picture.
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
        // Splits the frame at the first row left blank. For a failure at the first point the split
        // lies at the start: the check on the upper part then holds for an empty range, and the
        // lower one demands that the whole frame is 0.
        auto firstBlank = expected.frame.begin() + c.firstBlankRow * frameWidth;
        EXPECT_TRUE(std::all_of(expected.frame.begin(), firstBlank, [](uint8_t a) { return a != 0; }));
        EXPECT_TRUE(std::all_of(firstBlank, expected.frame.end(), [](uint8_t a) { return a == 0; }));
    }
}

TEST(RenderTool, WritesThroughSymbolicLinksAndLeavesNoTemporaryFile) {
    namespace fs = std::filesystem;
    ScratchDirectory scratch;
    fs::create_directory(scratch.path / "pictures");
    std::ofstream(scratch.path / "pictures" / "real.png") << "old";
    // A mode that a newly created file would hardly get by default, so the check at the end can
    // tell a kept mode from a fresh one.
    fs::permissions(scratch.path / "pictures" / "real.png", fs::perms(0640));
    // A relative link resolves from the link's own folder, and a chain of them to the end.
    fs::create_symlink("real.png", scratch.path / "pictures" / "inner.png");
    fs::create_symlink("pictures/inner.png", scratch.path / "link.png");
    // The target does not exist yet; writing through this link has to create it in the folder the
    // link points into.
    fs::create_symlink("pictures/new.png", scratch.path / "dangling.png");

    for (const char* name : {"link.png", "dangling.png"}) {
        ToolRun run = runTool({"-o", (scratch.path / name).string(), "250", "2", "4", "2", "4"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "");
    }
    EXPECT_TRUE(fs::is_symlink(scratch.path / "link.png"));
    EXPECT_TRUE(fs::is_symlink(scratch.path / "pictures" / "inner.png"));
    EXPECT_TRUE(fs::is_symlink(scratch.path / "dangling.png"));
    for (const char* name : {"real.png", "new.png"}) {
        SCOPED_TRACE(name);
        fs::path written = scratch.path / "pictures" / name;
        // symlink_status looks at the name itself without following it, so a link put in the
        // file's place would fail here.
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
    const std::string longest(251, 'n');  // 255 bytes with ".png", the most a name may have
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
            // The colon before and the line end after pin the system's message to the end of the
            // line, while the wording in front is left open.
            EXPECT_NE(run.err.find(": " + c.error + "\n"), std::string::npos) << run.err;
        }
        EXPECT_EQ(namesIn(scratch.path), expected);  // no temporary file either
        // Takes the new file away again so that the names listed at the start hold for the next
        // case.
        if (c.error.empty()) fs::remove(scratch.path / c.path);
    }
    EXPECT_EQ(fs::read_symlink(scratch.path / "loopA"), "loopB");
    EXPECT_EQ(fs::read_symlink(scratch.path / "loopB"), "loopA");
}

TEST(RenderTool, AFailedWriteToStandardOutputIsAnError) {
    ScratchDirectory scratch;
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
        // Each write to this device fails with "No space left on device". Because stdio buffers, a
        // short text may seem to be written and fail just when it is flushed, so the tool has to
        // notice the failure at that point too.
        std::FILE* full = std::fopen("/dev/full", "w");
        ASSERT_NE(full, nullptr);
        ToolRun run = runToolInto(full, c.args);
        std::fclose(full);
        EXPECT_EQ(run.status, 3);
        EXPECT_EQ(run.err, c.err);
        // Also makes sure the next run starts from an empty folder, which the expected name
        // kalmeron-0001.png depends on.
        EXPECT_TRUE(std::filesystem::is_empty(scratch.path));
    }
    std::filesystem::current_path(before);
}

TEST(IndexedPng, RefusesAttributesOutsideThePaletteAndReportsWriteFailures) {
    std::vector<uint8_t> frame(frameWidth * frameHeight, 15);
    // 16 is the first value past the palette's 0 to 15. The index is row 3, column 7, which the
    // message gives as (7, 3), column first.
    frame[3 * frameWidth + 7] = 16;
    CapturedStream out;
    std::string error;
    EXPECT_FALSE(writeIndexedPng(out.file, frame.data(), modeTwelvePalette(), error));
    EXPECT_EQ(error, "attribute 16 at pixel (7, 3) is outside the palette");
    // The bad pixel lies in the fourth row, yet not even the PNG signature has been written, so
    // the frame must be checked before output starts.
    EXPECT_EQ(out.text(), "");

    // With the pixel back in range, writing is the one thing left that can fail.
    frame[3 * frameWidth + 7] = 0;
    std::FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    error.clear();
    EXPECT_FALSE(writeIndexedPng(full, frame.data(), modeTwelvePalette(), error));
    EXPECT_EQ(error, "No space left on device");
    std::fclose(full);
}

TEST(Palette, ScreenShowsTheSharedColours) {
    TestConsole console;
    console.graphics();
    const Rgb (&shared)[16] = modeTwelvePalette();
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(console.platform.palette[i].r, shared[i].r) << i;
        EXPECT_EQ(console.platform.palette[i].g, shared[i].g) << i;
        EXPECT_EQ(console.platform.palette[i].b, shared[i].b) << i;
    }
    // Registers scaled by 255/63 and rounded: 42 gives 170, 21 gives 85.
    EXPECT_EQ(shared[6].r, 170);
    // Entry 6 has a different value in each channel, so swapped channels would show up here.
    EXPECT_EQ(shared[6].g, 85);
    EXPECT_EQ(shared[6].b, 0);
    EXPECT_EQ(shared[15].r, 255);
}

TEST(ProgressLine, TellsRowsPercentAndTimeLeft) {
    using std::chrono::seconds;
    // The expected times fit elapsed * (1 - fraction) / fraction: 49.3 * 0.59375 / 0.40625 is
    // about 72 seconds, shown as 1:12. The percentage comes from the fraction, not from the rows,
    // and is cut rather than rounded: 40.625 gives 40.
    struct Case {
        int rowsDone, rows;
        double fraction;
        double elapsed;
        const char* text;
    } cases[] = {
        {3120, 7681, 0.40625, 49.3, "row 3120 of 7681  40%  1:12 left"},
        {0, 481, 0.0, 2.0, "row 0 of 481   0%"},                        // no rate yet: no time left
        {480, 481, 1.0, 9.0, "row 480 of 481 100%  0:00 left"},
        {1, 15361, 0.0001, 1.5, "row 1 of 15361   0%  4:09:58 left"},   // hours past the first
        {9, 481, 1.5, 3.0, "row 9 of 481 100%  0:00 left"},             // a fraction past the end is the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(progressText(c.rowsDone, c.rows, c.fraction, std::chrono::duration<double>(c.elapsed)), c.text);
    }
}

TEST(ProgressLine, QuietForASecondThenRedrawsAFewTimesASecondAndErasesItself) {
    CapturedStream err;
    // Times are passed in rather than read from a clock, so any starting point will do and the
    // test never has to wait.
    ProgressClock::time_point start{};
    ProgressLine line{err.file, start};
    using std::chrono::milliseconds;
    line.show(10, 481, 0.02, start + milliseconds(900));
    EXPECT_EQ(err.text(), "");
    line.erase();
    EXPECT_EQ(err.text(), "");  // nothing to erase

    line.show(200, 481, 0.42, start + milliseconds(1100));
    line.show(210, 481, 0.44, start + milliseconds(1200));  // too soon after: not redrawn
    // 300 ms after the last drawing is long enough for a new one, where 100 ms was not. The
    // skipped call in between does not appear in the output at all.
    line.show(480, 481, 1.0, start + milliseconds(1400));
    std::string first = "row 200 of 481  42%  0:02 left";
    std::string last = "row 480 of 481 100%  0:00 left";
    std::string drawn = err.text();
    EXPECT_EQ(drawn, "\r" + first + "\r" + last);
    line.show(7, 9, 0.5, start + milliseconds(1700));  // shorter: blanks over the rest of the last
    std::string shorter = "row 7 of 9  50%  0:02 left";
    // A carriage return moves to the start of the line without clearing it. The last text has 30
    // characters and this one 26, so four blanks are needed to cover what would remain.
    EXPECT_EQ(err.text().substr(drawn.size()), "\r" + shorter + std::string(last.size() - shorter.size(), ' '));
    drawn = err.text();
    line.erase();
    // The blanks cover 30 columns, the padded width, and the final carriage return leaves the
    // cursor at the start for whatever is printed next.
    EXPECT_EQ(err.text().substr(drawn.size()), "\r" + std::string(last.size(), ' ') + "\r");
}

}  // namespace
