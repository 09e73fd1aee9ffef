#pragma once
// What a person did with the mouse on the picture, in the 640×480
// screen's pixels (fractions allowed): the platform tells it, and the run
// controller above it turns it into the next view.
namespace kalmeron {

struct ViewGesture {
    enum Kind { zoom, pan, box, back, forward } kind;
    double x = 0, y = 0;    // zoom: the point that stays; box: where the drag began
    double factor = 1;      // zoom: the steps divided by it (2 a notch in)
    double dx = 0, dy = 0;  // pan: how far the picture followed the pointer; box: to where from (x, y)
};

}  // namespace kalmeron
