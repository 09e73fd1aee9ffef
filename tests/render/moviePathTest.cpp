// The views of a zoom movie: the width's logarithm even from frame to
// frame, the fixed point kept in place on the screen, the first step
// rounded to whole numbers, each frame's numbers the shortest decimals
// near its edges, and the movies that cannot be made refused.
#include <gtest/gtest.h>

#include <cmath>

#include "app/render/gifWriter.h"
#include "app/render/movieCommandLine.h"
#include "app/render/movieFrames.h"
#include "app/render/moviePath.h"
#include "app/render/movieProgress.h"
#include "renderer/entry/checkEntry.h"

using namespace kalmeron;

namespace {

// Entries hold firstStep, x1, x2, y1, y2, with x1 and y1 the left and top edges negated: x1 = 2
// puts the left edge at -2, so the width is x1 + x2 = 2 + 4 = 6.
const Entries whole{1, 2, 4, 2, 4};             // -2..4 by -2..4
const Entries corner{1, -2.5f, 3.5f, -2.75f, 3.5f};  // 2.5..3.5 by 2.75..3.5
const Entries topLeft{1, 2, -0.5f, 2, -0.5f};    // -2..0.5: the top left corner, a quarter as wide

TEST(MoviePath, WidthAndHeightShrinkByTheSameFactorEachFrame) {
    for (const Entries& last : {corner, topLeft}) {
        const int steps = 8;
        FrameEdges previous = edgesAt(whole, last, 0);
        // Width and height each have a factor of their own, the eighth root of last over first:
        // for corner (1/6)^(1/8), about 0.799, and (0.75/6)^(1/8), about 0.771. The sums are taken
        // in double so that no single's rounding gets into a check to 1e-12.
        double widthFactor = std::pow((double(last.x1) + last.x2) / 6, 1.0 / steps);
        double heightFactor = std::pow((double(last.y1) + last.y2) / 6, 1.0 / steps);
        for (int i = 1; i <= steps; ++i) {
            FrameEdges edges = edgesAt(whole, last, double(i) / steps);
            EXPECT_NEAR(edges.width / previous.width, widthFactor, 1e-12) << i;
            EXPECT_NEAR(edges.height / previous.height, heightFactor, 1e-12) << i;
            previous = edges;
        }
        // The loop leaves the edges of t = 1 in previous. The ratios alone would also hold for a
        // movie that ends in the wrong place, so the final edges are held to the last view here.
        EXPECT_NEAR(previous.left, -last.x1, 1e-12);
        EXPECT_NEAR(previous.left + previous.width, last.x2, 1e-12);
        EXPECT_NEAR(previous.top + previous.height, last.y2, 1e-12);
    }
}

TEST(MoviePath, TheFixedPointStaysAtItsPlaceOnTheScreen) {
    // Into a corner: the corner itself is the fixed point, and the movie
    // flies into it.
    FixedPoint into = fixedPointOf(whole, topLeft);
    // Each coordinate is optional and is dereferenced below, so the test has to end here if one is
    // missing.
    ASSERT_TRUE(into.x && into.y);
    EXPECT_NEAR(*into.x, -2, 1e-12);
    EXPECT_NEAR(*into.y, -2, 1e-12);

    FixedPoint fixed = fixedPointOf(whole, corner);
    ASSERT_TRUE(fixed.x && fixed.y);
    EXPECT_NEAR(*fixed.x, 3.4, 1e-12);  // (2.5 + 2/6) / (5/6)
    // The fixed point's share of the screen in the first view: across is (3.4 + 2) / 6 = 0.9, and
    // the last view gives the same, (3.4 - 2.5) / 1 = 0.9. The loop asks for this share at times
    // between the ends too, where edges moved evenly would lose it.
    double across = (*fixed.x - edgesAt(whole, corner, 0).left) / edgesAt(whole, corner, 0).width;
    double down = (*fixed.y - edgesAt(whole, corner, 0).top) / edgesAt(whole, corner, 0).height;
    for (double t : {0.1, 0.37, 0.5, 0.9, 1.0}) {
        FrameEdges edges = edgesAt(whole, corner, t);
        EXPECT_NEAR((*fixed.x - edges.left) / edges.width, across, 1e-12) << t;
        EXPECT_NEAR((*fixed.y - edges.top) / edges.height, down, 1e-12) << t;
    }

    // A pan has none; its edges move evenly.
    Entries panned{1, 1, 5, 2, 4};
    // The panned view runs from -1 to 5, still 6 wide, so each point changes its place on the
    // screen and x has no value. The y edges are the same in both views, and that gives no single
    // point either.
    FixedPoint pan = fixedPointOf(whole, panned);
    EXPECT_FALSE(pan.x);
    EXPECT_FALSE(pan.y);
    // A quarter of the way from -2 to -1 is -1.75. With equal widths there is no ratio to step by,
    // so the width has to stay 6 throughout.
    EXPECT_NEAR(edgesAt(whole, panned, 0.25).left, -1.75, 1e-12);
    EXPECT_NEAR(edgesAt(whole, panned, 0.25).width, 6, 1e-12);
}

TEST(MoviePath, TheFirstStepMovesInWholeNumbers) {
    struct Case {
        float from, to;
        int frames;
        std::vector<float> steps;
    };
    // Steps are spread evenly over frames - 1 intervals and then rounded, halves to the even
    // number. From 2.6 to 0 in three frames the start counts as 3, so the middle is 1.5 and
    // becomes 2, while frame 0 still shows 2.6 itself.
    const Case cases[] = {
        {1, 10, 4, {1, 4, 7, 10}},
        {1, 2, 5, {1, 1, 2, 2, 2}},  // 1.25, 1.5 (to even), 1.75
        {2.6f, 0, 3, {2.6f, 2, 0}},  // the ends as given; between, from 3 to 0
        {5, 5, 3, {5, 5, 5}},
    };
    for (const Case& c : cases) {
        // The edges come from two views known to make a movie, so only the first step differs from
        // case to case.
        Entries from = whole, to = corner;
        from.firstStep = c.from;
        to.firstStep = c.to;
        for (int i = 0; i < c.frames; ++i) {
            std::optional<FrameView> view = frameView(from, to, i, c.frames, 1);
            ASSERT_TRUE(view);
            EXPECT_EQ(view->parameters.firstStep, c.steps[size_t(i)]) << c.from << " to " << c.to << ", frame " << i;
        }
    }
}

TEST(MoviePath, EachFrameIsTheShortestDecimalsNearItsEdges) {
    // The larger scale has narrower pixels, and so needs more decimals for the same edge.
    for (int scale : {1, 6}) {
        const int frames = 9;
        for (int i = 0; i < frames; ++i) {
            std::optional<FrameView> view = frameView(whole, corner, i, frames, scale);
            ASSERT_TRUE(view);
            // Every text reads back as its number, as the prompts read it.
            for (size_t k = 0; k < 5; ++k) {
                CheckedEntry entry = checkEntry(view->texts[k]);
                ASSERT_EQ(entry.verdict, CheckedEntry::accepted) << view->texts[k];
                // The order has to match that of view->texts: the first step, then x1, x2, y1, y2.
                // The comparison below is exact, because a text that read back as a neighbouring
                // single would draw another picture than the frame's.
                const float values[] = {view->parameters.firstStep, view->parameters.x1, view->parameters.x2,
                                        view->parameters.y1, view->parameters.y2};
                EXPECT_EQ(entry.value, values[k]) << view->texts[k];
            }
            FrameEdges edges = edgesAt(whole, corner, double(i) / (frames - 1));
            // A rounded edge may be off by a quarter of a pixel at most. Frame 0 at scale 1 allows
            // 6 / 640 / 4, about 0.0023; the last frame at scale 6 allows 1 / 3840 / 4, about
            // 0.000065.
            double quarterX = edges.width / (640 * scale) / 4, quarterY = edges.height / (480 * scale) / 4;
            // The parameter is the negated edge, so its sign is turned before the comparison; the
            // same goes for y1 below.
            EXPECT_LE(std::fabs(-view->parameters.x1 - edges.left), quarterX) << i;
            EXPECT_LE(std::fabs(view->parameters.x2 - (edges.left + edges.width)), quarterX) << i;
            EXPECT_LE(std::fabs(-view->parameters.y1 - edges.top), quarterY) << i;
            EXPECT_LE(std::fabs(view->parameters.y2 - (edges.top + edges.height)), quarterY) << i;
        }
    }
    // The ends are the views as given, whatever decimals lie near them.
    Entries odd{1, 2.0000002f, 4, 2, 4};
    // Plain 2 lies far within the quarter pixel of about 0.0023 around 2.0000002, so a first frame
    // shortened like those in between would lose the digits that were given.
    std::optional<FrameView> first = frameView(odd, corner, 0, 5, 1);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->parameters.x1, odd.x1);
    EXPECT_EQ(first->texts[1], "2.0000002");
}

TEST(MoviePath, MoviesThatCannotBeMadeAreRefused) {
    struct Case {
        Entries to;
        const char* says;
    };
    // The starting view is the right way round, so a last view with its edges swapped would have
    // to pass through width 0: x1 = -3 with x2 = 2 puts the left edge at 3 and the right one at 2.
    // In the third case both edges are -2, and in the fourth both rows are -1.
    const Case cases[] = {
        {{1, -3, 2, 2, 4}, "--to puts the left edge -X1 right of the right edge X2"},
        {{1, 2, 4, -3, 2}, "--to puts the top row -Y1 below the bottom row Y2"},
        {{1, 2, -2, 2, 4}, "the --to view is 0 wide"},
        {{1, 2, 4, 1, -1}, "the --to view is 0 high"},
    };
    for (const Case& c : cases) {
        MoviePlan plan = planMovie(whole, c.to, 10, 1);
        EXPECT_TRUE(plan.frames.empty());
        EXPECT_NE(plan.problem.find(c.says), std::string::npos) << plan.problem;
    }
    // A flipped picture may zoom, as long as it stays flipped.
    Entries flipped{1, -4, -2, 2, 4}, flippedSmaller{1, -3.5f, -2.5f, 2, 4};
    // Both views run from right to left, 4 to -2 and 3.5 to -2.5. Their x1 + x2 is negative at
    // both ends, so the width never has to cross 0.
    EXPECT_TRUE(planMovie(flipped, flippedSmaller, 10, 1).problem.empty());
}

TEST(MoviePath, TooDeepAZoomNamesTheFrameAndTheDeepestZoom) {
    // The edges are neighbouring singles, about 1.2e-7 apart near 1, so the last view has no
    // distinct numbers left for its 640 columns. The movie has to become too fine somewhere before
    // its end.
    Entries tiny{1, -1.0000001f, 1.0000002f, -1, 1.0000001f};
    for (int scale : {1, 4}) {
        const int frames = 50;
        MoviePlan plan = planMovie(whole, tiny, frames, scale);
        ASSERT_TRUE(plan.frames.empty());
        size_t at = plan.problem.find("frame ");
        ASSERT_EQ(at, 0u) << plan.problem;
        // The message begins with "frame ", six characters, and stoi reads the number that follows
        // them.
        int failing = std::stoi(plan.problem.substr(6));
        EXPECT_GT(failing, 0);
        EXPECT_LT(failing, frames);
        // The named frame is the first that is too fine: the one before it still passes. This
        // needs failing to be above 0, and frameView to give a view even for a frame that
        // framePrecise turns down.
        EXPECT_TRUE(framePrecise(*frameView(whole, tiny, failing - 1, frames, scale), scale));
        EXPECT_FALSE(framePrecise(*frameView(whole, tiny, failing, frames, scale), scale));
        EXPECT_NE(plan.problem.find("The deepest zoom there is "), std::string::npos) << plan.problem;
        EXPECT_NE(plan.problem.find("--to 1 "), std::string::npos) << plan.problem;
        // The larger screen reaches the limit sooner.
        if (scale == 4) {
            // At scale 4 a pixel is a quarter as wide, so the columns run out of distinct singles
            // at an earlier frame.
            EXPECT_LT(failing, std::stoi(planMovie(whole, tiny, frames, 1).problem.substr(6)));
        }
    }
}

TEST(MovieGif, DelaysKeepTheMoviesLength) {
    // Delays are whole hundredths of a second, so most rates need them uneven. At 30 a second a
    // frame lasts 3.33 hundredths; 49 delays of 3 would add up to 147, but the movie lasts 4900 /
    // 30, rounded 163.
    for (double fps : {30.0, 12.0, 7.0, 50.0, 24.5}) {
        long total = 0;
        for (long i = 0; i < 49; ++i) total += gifDelay(i, fps);
        EXPECT_EQ(total, std::lround(4900 / fps)) << fps;
    }
    EXPECT_EQ(gifDelay(0, 25), 4);
}

TEST(MovieCommandLine, RefusesWhatMakesNoMovie) {
    using Args = std::vector<std::string>;
    // --to takes the five arguments after it as numbers, so -2.5 is not mistaken for an option.
    // The format is not given and has to come from the ending of z.gif.
    const Args good = {"--movie", "--frames", "10", "--fps", "25", "--to", "1", "-2.5", "3.5", "-2.75", "3.5",
                       "-o", "z.gif", "1", "2", "4", "2", "4"};
    MovieCommandLine line = parseMovieCommandLine(good);
    ASSERT_FALSE(line.refused) << line.problem;
    EXPECT_EQ(line.frames, 10);
    EXPECT_EQ(line.to, (Args{"1", "-2.5", "3.5", "-2.75", "3.5"}));
    EXPECT_EQ(line.numbers, (Args{"1", "2", "4", "2", "4"}));
    EXPECT_EQ(line.format, MovieFormat::gif);

    struct Case {
        Args change;  // replaces the arguments from the second on
        const char* says;
    };
    // Frames count from 0, so three of them end at 2 and the range 1-3 goes too far. In the last
    // case both outputs are "-", and the two would be mixed in standard output.
    const Case cases[] = {
        {{"--frames=0", "--fps=25", "--to", "1", "2", "4", "2", "4", "-o", "z.gif", "1", "2", "4", "2", "4"},
         "--frames wants a whole number from 1 to 1000000, not '0'"},
        {{"--frames=3", "--fps=0", "--to", "1", "2", "4", "2", "4", "-o", "z.gif", "1", "2", "4", "2", "4"},
         "--fps wants"},
        {{"--frames=3", "--fps=60", "--to", "1", "2", "4", "2", "4", "-o", "z.gif", "1", "2", "4", "2", "4"},
         "--fps at most 50 for a GIF"},
        {{"--frames=3", "--fps=6", "--to", "1", "2", "-o", "z.gif"}, "--to needs five numbers"},
        {{"--frames=3", "--fps=6", "-o", "z.gif", "1", "2", "4", "2", "4"}, "a movie needs --to"},
        {{"--frames=3", "--fps=6", "--to", "1", "2", "4", "2", "4", "-o", "z.avi", "1", "2", "4", "2", "4"},
         "cannot tell the movie's format from 'z.avi'"},
        {{"--frames=3", "--fps=6", "--to", "1", "2", "4", "2", "4", "-o", "z.gif", "--frames-range", "0-1", "1", "2",
          "4", "2", "4"},
         "--frames-range writes numbered PNGs"},
        {{"--frames=3", "--to", "1", "2", "4", "2", "4", "-o", "f/", "--frames-range", "1-3", "1", "2", "4", "2", "4"},
         "goes past the last frame, 2"},
        {{"--frames=3", "--to", "1", "2", "4", "2", "4", "-o", "f/", "--frames-range", "2-1", "1", "2", "4", "2", "4"},
         "--frames-range wants two frame numbers A-B"},
        {{"--fps=6", "--assemble", "f", "-o", "z.gif", "1", "2", "4", "2", "4"}, "--assemble takes the frames"},
        {{"--frames=3", "--fps=6", "--to", "1", "2", "4", "2", "4", "--bogus", "-o", "z.gif"},
         "unknown option '--bogus'"},
        {{"--frames=3", "--fps=6", "--to", "1", "2", "4", "2", "4", "1", "2", "4", "2", "4"}, "a movie needs -o"},
        {{"--frames=3", "--fps=6", "--to", "1", "2", "4", "2", "4", "--manifest", "-", "-o", "-", "--format", "gif",
          "1", "2", "4", "2", "4"},
         "--manifest and -o name the same file"},
    };
    for (const Case& c : cases) {
        Args args = {"--movie"};
        args.insert(args.end(), c.change.begin(), c.change.end());
        MovieCommandLine refused = parseMovieCommandLine(args);
        EXPECT_TRUE(refused.refused) << c.says;
        // Only a part of the message is looked for, so the wording around it may change.
        EXPECT_NE(refused.problem.find(c.says), std::string::npos) << refused.problem;
    }
    // --movie counts wherever it stands among the options, but after "--" it is an ordinary
    // argument.
    EXPECT_TRUE(asksForMovie({"-o", "x", "--movie"}));
    EXPECT_FALSE(asksForMovie({"--", "--movie"}));
}

TEST(MovieProgress, TellsTheFramesAndTheTimeLeft) {
    EXPECT_EQ(movieProgressText(0, 240, std::chrono::seconds(2)), "frame 0 of 240   0%");
    // The time left assumes the rate so far: 60 frames in 30 seconds leave 180 frames, or 90
    // seconds. With no frame done there is no rate, so the line above ends at the percentage.
    EXPECT_EQ(movieProgressText(60, 240, std::chrono::seconds(30)), "frame 60 of 240  25%  1:30 left");
    EXPECT_EQ(movieProgressText(1, 7200, std::chrono::seconds(1)), "frame 1 of 7200   0%  1:59:59 left");
}

}  // namespace

namespace {

// The frames come in order, each the picture of its view, whichever way
// they are shared out over the threads; a refused frame stops the rest.
TEST(MovieFrames, HandsOnEveryFrameInOrderAsItsOwnPicture) {
    MoviePlan plan = planMovie(whole, corner, 6, 1);
    ASSERT_TRUE(plan.problem.empty()) << plan.problem;
    // Each view is drawn by itself first, so frames that are swapped, or that disturb each other
    // when drawn together, show up as a difference.
    std::vector<Picture> alone;
    for (const FrameView& view : plan.frames) alone.push_back(renderPicture(view.parameters, 4, nullptr, 1));
    for (FrameWork work : {FrameWork{3, 1}, FrameWork{1, 3}}) {
        std::vector<int> order, counts;
        // The range 1 to 4 includes both ends and leaves out frames 0 and 5 of the six. The index
        // handed on counts from the start of the movie, not of the range, and so fits alone as it
        // is.
        FramesOutcome outcome = drawFrames(
            plan.frames, 1, 4, 1, work,
            [&](int index, const Picture& picture) {
                order.push_back(index);
                EXPECT_EQ(picture.attributes, alone[size_t(index)].attributes) << "frame " << index;
                return true;
            },
            [&](int handedOn) { counts.push_back(handedOn); });
        EXPECT_TRUE(outcome.handedOn);
        EXPECT_FALSE(outcome.failure);
        EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
        EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 4}));
    }
    int taken = 0;
    // Frame 0 is accepted and frame 1 refused. The refused frame is counted as well, so taken is
    // 2, and a higher count would mean that frames were still handed on after the refusal.
    FramesOutcome stopped = drawFrames(
        plan.frames, 0, 5, 1, {3, 1}, [&](int index, const Picture&) { return ++taken, index < 1; }, nullptr);
    EXPECT_FALSE(stopped.handedOn);
    EXPECT_EQ(taken, 2);
}

// A frame that ends in a run-time error is handed on as drawn, and named.
TEST(MovieFrames, NamesTheFirstFrameThatEndsInARunTimeError) {
    Entries from = whole, to = corner;
    from.firstStep = 1;
    to.firstStep = -3;  // below 0: "Subscript out of range" from the frame where it turns negative
    MoviePlan plan = planMovie(from, to, 5, 1);
    // The plan accepts a first step below 0; the error appears only when such a frame is drawn.
    ASSERT_TRUE(plan.problem.empty());
    FramesOutcome outcome = drawFrames(plan.frames, 0, 4, 1, {2, 1}, [](int, const Picture&) { return true; }, nullptr);
    ASSERT_TRUE(outcome.failure);
    // Frames 2, 3 and 4 all have a negative first step, and the outcome has to name the earliest
    // of them.
    EXPECT_EQ(outcome.failedFrame, 2);  // first steps 1, 0, -1, -2, -3
}

}  // namespace
