#pragma once
// The scan's environment for kalmeron-render: it gathers the visible points
// of the row under way and hands each row on as soon as the scan has moved
// past it, so that a picture of any size needs one row in memory. The scan
// visits the points in order, row by row, plotting each one or more times;
// only a point's last colour stays. Row screenHeight and column screenWidth
// are scanned but lie off the screen.
#include <cstdint>
#include <functional>
#include <vector>

#include "app/render/progressLine.h"
#include "console/colourAttribute.h"
#include "renderer/scan/screenSize.h"

namespace kalmeron {

// Takes row `row` of the picture, `width` attributes 0..15; false when the
// output failed, which stops the scan.
using RowWriter = std::function<bool(int row, const uint8_t* attributes)>;

// Thrown out of the scan, from poll() or a plot, once the output has failed:
// nothing would take the rest of the picture.
struct OutputStopped {};

class PictureRows {
public:
    // `progress` may be null.
    PictureRows(int width, int height, RowWriter write, ProgressLine* progress);

    void poll() {
        if (stopped_) [[unlikely]]
            throw OutputStopped{};
    }

    void plot(int16_t x, int16_t y, int16_t colour) {
        if (y != row_ || x != column_) [[unlikely]]
            nextPoint(x, y, 1);
        // Column width and row height are off the screen; the spare cell
        // past the row's end takes them, and it is never written out.
        attributes_[x < width_ ? x : width_] = colourAttribute(colour);
    }

    // The final colours of `count` consecutive points of one row, in scan
    // order; -1 for a point never plotted.
    void plotSettled(int16_t row, int16_t firstColumn, const int16_t* colours, int count);

    // After the scan, whole or ended by a run-time error: the row under way
    // and every row after it (black, where the scan never came) are written.
    // False when the output failed, now or before.
    bool finish();

    bool outputFailed() const { return stopped_; }

private:
    void nextPoint(int16_t x, int16_t y, int points);
    // Writes the rows before `row` that are not written yet.
    void moveToRow(int row);

    const int width_, height_;
    RowWriter write_;
    ProgressLine* progress_;
    int columns_;  // the scan's: width + 1
    int rows_;     // the scan's: height + 1
    std::vector<uint8_t> attributes_;  // the row under way, and the spare cell
    int row_ = 0;
    int column_ = -1;
    int untilClockRead_;
    bool stopped_ = false;
};

}  // namespace kalmeron
