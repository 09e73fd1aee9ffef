#include "app/render/pictureRows.h"

#include <algorithm>

namespace kalmeron {

namespace {

// Points between two looks at the clock.
constexpr int pointsPerClockRead = 4096;

}  // namespace

PictureRows::PictureRows(int width, int height, RowWriter write, ProgressLine* progress)
    : width_(width),
      height_(height),
      write_(std::move(write)),
      progress_(progress),
      columns_(scanGridOf(int16_t(width), int16_t(height)).columns),
      rows_(scanGridOf(int16_t(width), int16_t(height)).rows),
      attributes_(size_t(width) + 1, 0),
      untilClockRead_(pointsPerClockRead) {}

void PictureRows::moveToRow(int row) {
    for (; row_ < row; ++row_) {
        // Row height_ is scanned but never written. After a refusal the loop still advances and
        // clears, without calling the writer again.
        if (row_ < height_ && !stopped_ && !write_(row_, attributes_.data())) stopped_ = true;
        std::fill(attributes_.begin(), attributes_.end(), 0);
    }
}

void PictureRows::nextPoint(int16_t x, int16_t y, int points) {
    if (y != row_) moveToRow(y);
    column_ = x;
    untilClockRead_ -= points;
    if (untilClockRead_ > 0) return;
    untilClockRead_ = pointsPerClockRead;
    // Rows of the picture, not of the scan, whose last row lies off it; the
    // fraction is of the scan's points.
    if (progress_) progress_->show(std::min(row_, height_), height_,
                                   (row_ * double(columns_) + x) / (double(columns_) * rows_), ProgressClock::now());
}

void PictureRows::plotSettled(int16_t row, int16_t firstColumn, const int16_t* colours, int count) {
    if (count <= 0) return;
    // Moving first flushes the earlier rows, so the colours below land in a cleared buffer.
    nextPoint(static_cast<int16_t>(firstColumn + count - 1), row, count);
    for (int i = 0; i < count; ++i) {
        if (colours[i] < 0) continue;
        int x = firstColumn + i;
        attributes_[x < width_ ? x : width_] = colourAttribute(colours[i]);
    }
    // Such a scan may poll nobody between its points: the stop is told here.
    poll();
}

bool PictureRows::finish() {
    moveToRow(height_);
    if (progress_) progress_->erase();
    return !stopped_;
}

}  // namespace kalmeron
