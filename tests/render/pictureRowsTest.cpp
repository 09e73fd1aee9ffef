#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/render/parameterCheck.h"
#include "app/render/pictureRows.h"
#include "referencePicture.h"
#include "renderer/fastScan/parallelScan.h"
#include "renderer/scan/scan.h"

using namespace kalmeron;

namespace {

// Rows as PictureRows hands them on, kept whole.
struct KeptRows {
    int width;
    std::vector<int> order;            // the rows in the order they came
    std::vector<uint8_t> attributes;   // all of them, row by row
    int failAt = -1;                   // this row's write fails; -1: none does
    RowWriter writer() {
        return [this](int row, const uint8_t* rowAttributes) {
            if (row == failAt) return false;
            order.push_back(row);
            attributes.insert(attributes.end(), rowAttributes, rowAttributes + width);
            return true;
        };
    }
};

std::vector<int> upTo(int count) {
    std::vector<int> rows(count);
    for (int i = 0; i < count; ++i) rows[i] = i;
    return rows;
}

// Each row goes on once, in order, as soon as the scan is past it, whether
// its points come one plot at a time (every step of a point's sum) or
// settled in runs of a row; the off-screen column and row never go out.
TEST(PictureRows, HandsOnEachRowOnceAsSoonAsTheScanIsPastIt) {
    KeptRows kept{6};
    PictureRows rows(6, 3, kept.writer(), nullptr);
    const int16_t first[] = {1, 2, -1};
    rows.plotSettled(0, 0, first, 3);
    rows.plot(3, 0, 5);
    rows.plot(3, 0, 300);  // the last colour stays, as the screen stores it: 255 shows as 15
    const int16_t rest[] = {7, 8, 9};  // 9: the off-screen column 6
    rows.plotSettled(0, 4, rest, 3);
    EXPECT_TRUE(kept.order.empty());
    rows.plot(0, 1, 4);
    EXPECT_EQ(kept.order, std::vector<int>{0});
    EXPECT_EQ(kept.attributes, (std::vector<uint8_t>{1, 2, 0, 15, 7, 8}));
    const int16_t offScreenRow[] = {3, 3, 3, 3, 3, 3, 3};
    rows.plotSettled(3, 0, offScreenRow, 7);  // rows 1 and 2 are done: row 2 never plotted
    EXPECT_EQ(kept.order, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(rows.finish());
    EXPECT_EQ(kept.order, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(kept.attributes, (std::vector<uint8_t>{1, 2, 0, 15, 7, 8, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    // A scan that ends early (a run-time error) leaves its last row and
    // every row after it to finish(), black where it never came.
    KeptRows early{4};
    PictureRows cut(4, 3, early.writer(), nullptr);
    cut.plot(0, 0, 3);
    cut.plot(1, 0, 2);
    EXPECT_TRUE(cut.finish());
    EXPECT_EQ(early.order, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(early.attributes, (std::vector<uint8_t>{3, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// The reference scan's own plots, and its final colours handed over in
// settled runs of any length, give the reference scan's picture.
TEST(PictureRows, ThePicturePlottedOrSettledIsTheReferenceScans) {
    ParameterCheck check = checkParameters({"254", "-3", "12", "-3", "12"});
    ASSERT_TRUE(check.accepted);
    const Entries& p = check.parameters;
    ReferencePicture expected = referencePicture(p, 2);
    const int rowsOfPicture = expected.height;

    KeptRows plotted{expected.width};
    {
        PictureRows rows(expected.width, expected.height, plotted.writer(), nullptr);
        Carried r{};
        scanPlane(planeOf(p, 2), r, rows);
        EXPECT_TRUE(rows.finish());
    }
    EXPECT_EQ(plotted.order, upTo(rowsOfPicture));
    EXPECT_TRUE(plotted.attributes == expected.attributes);

    for (int run : {1, 7, 640, expected.columns}) {
        SCOPED_TRACE(run);
        KeptRows settled{expected.width};
        PictureRows rows(expected.width, expected.height, settled.writer(), nullptr);
        for (int y = 0; y <= expected.height; ++y)
            for (int x = 0; x < expected.columns; x += run)
                rows.plotSettled(int16_t(y), int16_t(x), &expected.finalColours[y * expected.columns + x],
                                 std::min(run, expected.columns - x));
        EXPECT_TRUE(rows.finish());
        EXPECT_EQ(settled.order, upTo(rowsOfPicture));
        EXPECT_TRUE(settled.attributes == expected.attributes);
    }
}

// Once a row cannot be written the scan stops at the next point: nothing
// would take the rest of the picture, and a poster's rest can be minutes.
TEST(PictureRows, AFailedWriteStopsTheScanAtTheNextPoint) {
    const int scale = 8, failingRow = 3;
    for (unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        KeptRows kept{640 * scale};
        kept.failAt = failingRow;
        PictureRows rows(640 * scale, 480 * scale, kept.writer(), nullptr);
        struct Watched {
            PictureRows& rows;
            int lastRow = -1;
            void poll() { rows.poll(); }
            void plot(int16_t x, int16_t y, int16_t colour) {
                lastRow = y;
                rows.plot(x, y, colour);
            }
        } env{rows};
        const DerivedPlane plane = planeOf({250, 2, 4, 2, 4}, scale);
        Carried r{};
        EXPECT_THROW(scan(plane, r, env, chooseRoute(plane, threads)), OutputStopped);
        EXPECT_EQ(env.lastRow, failingRow + 1);  // the plot that moved past the row
        EXPECT_TRUE(rows.outputFailed());
        EXPECT_FALSE(rows.finish());
        EXPECT_EQ(kept.order, upTo(failingRow));  // nothing after the failure is written either
    }
    // A scan that hands over settled runs hears it from the run itself.
    KeptRows kept{4};
    kept.failAt = 0;
    PictureRows rows(4, 2, kept.writer(), nullptr);
    const int16_t colours[] = {1, 1, 1, 1, 1};
    rows.plotSettled(0, 0, colours, 5);
    EXPECT_THROW(rows.plotSettled(1, 0, colours, 5), OutputStopped);
    EXPECT_THROW(rows.poll(), OutputStopped);
}

}  // namespace
