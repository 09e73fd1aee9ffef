#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "app/render/progressLine.h"
#include "capturedStream.h"

using namespace kalmeron;

namespace {

TEST(ProgressLine, TellsRowsPercentAndTimeLeft) {
    using std::chrono::seconds;
    constexpr size_t wide = 79;
    struct Case {
        int rowsDone, rows;
        double fraction;
        double elapsed;
        size_t room;
        const char* text;
    } cases[] = {
        {3120, 7680, 0.40625, 49.3, wide, "row 3120 of 7680  40%  1:12 left"},
        {0, 480, 0.0, 2.0, wide, "row 0 of 480   0%"},                        // no rate yet: no time left
        {480, 480, 1.0, 9.0, wide, "row 480 of 480 100%  0:00 left"},
        {1, 15360, 0.0001, 1.5, wide, "row 1 of 15360   0%  4:09:58 left"},   // hours past the first
        {9, 480, 1.5, 3.0, wide, "row 9 of 480 100%  0:00 left"},             // a fraction past the end is the end
        // Narrower: the rows go first, then the time left, then everything.
        {3120, 7680, 0.40625, 49.3, 32, "row 3120 of 7680  40%  1:12 left"},
        {3120, 7680, 0.40625, 49.3, 31, "40%  1:12 left"},
        {3120, 7680, 0.40625, 49.3, 19, "40%  1:12 left"},
        {3120, 7680, 0.40625, 49.3, 13, "40%"},
        {0, 480, 0.0, 2.0, 16, "0%"},
        {3120, 7680, 0.40625, 49.3, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.room));
        EXPECT_EQ(progressText(c.rowsDone, c.rows, c.fraction, std::chrono::duration<double>(c.elapsed), c.room),
                  c.text);
    }
}

TEST(ProgressLine, QuietForASecondThenRedrawsAFewTimesASecondAndErasesItself) {
    const std::string erase = "\x1b[J";
    for (bool plain : {false, true}) {
        SCOPED_TRACE(plain ? "plain" : "with erase sequences");
        CapturedStream err;
        ProgressClock::time_point start{};
        ProgressLine line{err.file, start, plain, [] { return 80; }};
        using std::chrono::milliseconds;
        line.show(10, 480, 0.02, start + milliseconds(900));
        EXPECT_EQ(err.text(), "");
        line.erase();
        EXPECT_EQ(err.text(), "");  // nothing to erase

        line.show(200, 480, 0.42, start + milliseconds(1100));
        line.show(210, 480, 0.44, start + milliseconds(1200));  // too soon after: not redrawn
        line.show(480, 480, 1.0, start + milliseconds(1400));
        std::string first = "row 200 of 480  42%  0:02 left";
        std::string last = "row 480 of 480 100%  0:00 left";
        std::string shorter = "row 7 of 9  50%  0:02 left";
        std::string drawn = err.text();
        // The cursor stays at the line's start, where the next drawing begins.
        if (plain)
            EXPECT_EQ(drawn, "\r" + first + "\r\r" + last + "\r");
        else
            EXPECT_EQ(drawn, "\r" + erase + first + "\r\r" + erase + last + "\r");
        line.show(7, 9, 0.5, start + milliseconds(1700));  // shorter: none of the last is left
        std::string blanks(last.size() - shorter.size(), ' ');
        EXPECT_EQ(err.text().substr(drawn.size()), plain ? "\r" + shorter + blanks + "\r" : "\r" + erase + shorter + "\r");
        drawn = err.text();
        line.erase();
        EXPECT_EQ(err.text().substr(drawn.size()), plain ? "\r" + std::string(last.size(), ' ') + "\r" : "\r" + erase);
    }
}

// However narrow the terminal, and however it changes between drawings,
// no drawing's text reaches its last column (where it would wrap, and leave
// a line behind at the next carriage return); blanks over an older, longer
// line go no further than the last column.
TEST(ProgressLine, EveryDrawingFitsTheWidthOfTheMoment) {
    for (bool plain : {false, true}) {
        CapturedStream err;
        ProgressClock::time_point start{};
        int width = 80;
        ProgressLine line{err.file, start, plain, [&width] { return width; }};
        int at = 1000;
        for (int now : {80, 20, 12, 1, 0, 40, 3, 80, 15}) {
            SCOPED_TRACE(std::to_string(now) + (plain ? " plain" : ""));
            width = now;
            size_t before = err.text().size();
            line.show(3120, 7680, 0.40625, start + std::chrono::milliseconds(at += 300));
            std::string drawing = err.text().substr(before);
            ASSERT_TRUE(drawing.starts_with("\r") && drawing.ends_with("\r")) << drawing;
            std::string shown = drawing.substr(1, drawing.size() - 2);
            if (!plain) {
                ASSERT_TRUE(shown.starts_with("\x1b[J")) << shown;
                shown.erase(0, 3);
            }
            size_t text = shown.find_last_not_of(' ') + 1;
            EXPECT_LT(text, size_t(std::max(now, 1))) << shown;
            EXPECT_LE(shown.size(), size_t(now)) << shown;
        }
    }
}

}  // namespace
