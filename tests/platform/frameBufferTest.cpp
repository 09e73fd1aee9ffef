#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "platform/frameBuffer.h"

using namespace kalmeron;

namespace {

TEST(FrameBuffer, ChangedRowsSpanEveryStoreAndAreTakenOnce) {
    struct Case {
        std::vector<int> rows;  // one store in each
        int first, last;        // first > last: none
    } cases[] = {
        {{}, frameHeight, -1}, {{7}, 7, 7}, {{0, frameHeight - 1}, 0, frameHeight - 1}, {{10, 3, 10}, 3, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows.size() << " stores, span " << c.first << "-" << c.last);
        auto frame = std::make_unique<FrameBuffer>();
        for (int y : c.rows) frame->set(y % frameWidth, y, 5);
        RowSpan span = frame->takeChangedRows();
        EXPECT_EQ(span.first, c.first);
        EXPECT_EQ(span.last, c.last);
        EXPECT_TRUE(frame->takeChangedRows().empty());
        // A row stored to again after the take is marked again.
        frame->set(0, 200, 1);
        span = frame->takeChangedRows();
        EXPECT_EQ(span.first, 200);
        EXPECT_EQ(span.last, 200);
    }
    // A filled row is marked like a stored pixel, and holds the fill throughout.
    auto frame = std::make_unique<FrameBuffer>();
    frame->fillRow(42, 9);
    RowSpan span = frame->takeChangedRows();
    EXPECT_EQ(span.first, 42);
    EXPECT_EQ(span.last, 42);
    for (int x = 0; x < frameWidth; ++x) ASSERT_EQ(frame->at(x, 42), 9) << x;
}

// As the window does it: the program draws while the presenter copies only
// the rows it takes (under ThreadSanitizer: with no data race). Once the
// drawing ends and the presenter has taken the last change, its copy is the
// frame, whatever the two threads interleaved.
TEST(FrameBuffer, PresenterCopyingChangedRowsEndsWithTheWholeFrame) {
    auto frame = std::make_unique<FrameBuffer>();
    std::vector<uint8_t> copy(frameWidth * frameHeight, 0);
    std::atomic<bool> drawn{false};
    auto present = [&] {
        if (!frame->dirty.exchange(false, std::memory_order_acq_rel)) return;
        RowSpan rows = frame->takeChangedRows();
        for (int y = rows.first; y <= rows.last; ++y)
            for (int x = 0; x < frameWidth; ++x) copy[y * frameWidth + x] = frame->at(x, y);
    };
    std::thread presenter([&] {
        while (!drawn.load(std::memory_order_acquire)) present();
        present();
    });
    // Point by point, as the scan plots, and over rows the presenter has taken.
    for (int pass = 0; pass < 3; ++pass)
        for (int y = 0; y < frameHeight; ++y)
            for (int x = 0; x < frameWidth; ++x) {
                frame->set(x, y, static_cast<uint8_t>((x + y + pass) % 15 + 1));
                frame->touch();
            }
    drawn.store(true, std::memory_order_release);
    presenter.join();
    for (int y = 0; y < frameHeight; ++y)
        for (int x = 0; x < frameWidth; ++x)
            ASSERT_EQ(copy[y * frameWidth + x], frame->at(x, y)) << "at " << x << "," << y;
}

}  // namespace
