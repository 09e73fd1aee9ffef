/*
 * Copies changed rows of the frame into a private picture and paints them, scaled, onto the target
 * surface. Drawing marks rows and raises the frame's dirty flag; a present clears the flag, takes
 * the marks, uploads those rows and shows them. A preview may cover the frame, and as the scan's
 * coloured rows arrive the boundary between the two moves down. A pending full redraw overrides
 * the row range and survives until a surface is there to draw on.
 */
#include "platform/sdl/screenPresenter.h"

#include <SDL.h>

#include <algorithm>

#include "platform/sdl/pictureScale.h"

namespace kalmeron {

void ScreenPresenter::open(const FrameBuffer& frame, const Rgb (&palette)[16]) {
    for (int i = 0; i < 16; ++i) {
        palette_[i] = palette[i];
        // Opaque ARGB, as show hands it to SDL: r 1, g 2, b 3 gives 0xFF010203.
        colours_[i] = 0xFF000000u | uint32_t(palette[i].r) << 16 | uint32_t(palette[i].g) << 8 | palette[i].b;
    }
    // Only the address is kept, so the frame must live until close or the next open.
    frame_ = &frame;
    shown_.assign(frameWidth * frameHeight, 0);
    redrawNeeded_ = true;
    show(uploadWholeFrame());
}

// shown_ and the preview stay, so a redraw asked for later still has a picture to draw.
void ScreenPresenter::close() {
    frame_ = nullptr;
    redrawNeeded_ = false;
}

// show uses these values as palette indices without masking them, so they must be 0 to 15. The new
// preview covers every row until followScan is called again.
void ScreenPresenter::showUnder(std::vector<uint8_t> picture) {
    under_ = std::move(picture);
    under_.resize(frameWidth * frameHeight, 0);
    followingScan_ = false;
    revealedRows_ = -1;
    redrawNeeded_ = true;
}

void ScreenPresenter::followScan() {
    if (under_.empty()) return;
    followingScan_ = true;
}

void ScreenPresenter::dropUnder() {
    if (under_.empty()) return;
    under_.clear();
    followingScan_ = false;
    redrawNeeded_ = true;
}

std::vector<uint8_t> ScreenPresenter::displayed() const {
    // With revealedRows_ at 99, rows 0 to 99 come from the frame and rows 100 down from the
    // preview.
    std::vector<uint8_t> picture = shown_;
    picture.resize(frameWidth * frameHeight, 0);
    if (!under_.empty())
        std::copy(under_.begin() + (revealedRows_ + 1) * frameWidth, under_.end(),
                  picture.begin() + (revealedRows_ + 1) * frameWidth);
    return picture;
}

int ScreenPresenter::msUntilDue(bool programWaiting) const {
    bool dirty = (frame_ && frame_->dirty.load(std::memory_order_acquire)) || redrawNeeded_ || !revealed_.empty();
    if (dirty) {
        // Rounded up: with 0.3 ms left, 0 would make the caller spin until presentIfDue accepts
        // the time.
        auto untilDue = lastPresent_ + framePeriod - Clock::now();
        return std::max(0, static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(untilDue).count()));
    }
    // A running program may draw at any moment, so look again after one period, 17 ms when rounded
    // up.
    if (!programWaiting) return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(framePeriod).count());
    return -1;
}

void ScreenPresenter::presentIfDue() {
    auto now = Clock::now();
    // Returns before touching the dirty flag, so changes that come too early wait for a later
    // call.
    if (now < lastPresent_ + framePeriod) return;
    RowSpan changed;
    if (frame_ && frame_->dirty.exchange(false, std::memory_order_acq_rel)) changed = upload(frame_->takeChangedRows());
    if (!changed.empty() || redrawNeeded_ || !revealed_.empty()) show(changed);
}

void ScreenPresenter::presentChanges() {
    // Ignores the frame period, but show restarts it, which puts off the next timed present.
    if (frame_ && frame_->dirty.exchange(false, std::memory_order_acq_rel)) show(upload(frame_->takeChangedRows()));
}

RowSpan ScreenPresenter::uploadWholeFrame() {
    // The marks go first: a row drawn from here on is marked again.
    frame_->dirty.exchange(false, std::memory_order_acq_rel);
    frame_->takeChangedRows();
    return upload({0, frameHeight - 1});
}

RowSpan ScreenPresenter::upload(RowSpan rows) {
    // One read of the rows, which the program may be drawing into: the
    // window and a saved screen then agree even on a picture mid-draw.
    for (int y = rows.first; y <= rows.last; ++y) {
        bool coloured = false;
        for (int x = 0; x < frameWidth; ++x) {
            // The mask keeps the value inside the 16 entries of colours_.
            uint8_t attribute = frame_->at(x, y) & 15;
            shown_[y * frameWidth + x] = attribute;
            coloured |= attribute != 0;
        }
        // The scan draws from the top: the rows above its lowest coloured
        // one are drawn, black or not.
        if (followingScan_ && coloured && y > revealedRows_) {
            // Rows between the old boundary and this one need painting even if they did not
            // change: with revealedRows_ at 9 and colour in row 14, rows 10 to 14 are added.
            revealed_.first = std::min(revealed_.first, revealedRows_ + 1);
            revealed_.last = std::max(revealed_.last, y);
            revealedRows_ = y;
        }
    }
    return rows;
}

void ScreenPresenter::show(RowSpan rows) {
    // Set even when nothing can be drawn, so a missing surface is tried again once a period and
    // not in a tight loop.
    lastPresent_ = Clock::now();
    if (shown_.empty()) return;  // never opened: nothing to show yet
    // The surface is made again after a resize: asked for at every present.
    SDL_Surface* surface = target_.surface();
    if (!surface) {
        redrawNeeded_ = true;  // the rows taken now are shown with the rest once it is back
        return;
    }
    PictureRect place = pictureRect({surface->w, surface->h});
    bool whole = redrawNeeded_;
    if (!revealed_.empty()) {
        rows.first = std::min(rows.first, revealed_.first);
        rows.last = std::max(rows.last, revealed_.last);
        revealed_ = {};
    }
    if (whole) {
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        rows = {0, frameHeight - 1};
    }
    shownColumns_.resize(place.width);
    // The same for every row, so worked out once; at double size, columns 0 and 1 both hold 0.
    for (int x = 0; x < place.width; ++x) shownColumns_[x] = frameIndexAt(x, place.width, frameWidth);
    shownRow_.resize(place.width);
    int top = place.height, bottom = -1;  // the window rows drawn
    for (int y = 0; y < place.height; ++y) {
        int frameRow = frameIndexAt(y, place.height, frameHeight);
        if (frameRow < rows.first || frameRow > rows.last) continue;
        top = std::min(top, y);
        bottom = y;
        bool underneath = !under_.empty() && frameRow > revealedRows_;
        const uint8_t* attributes = &(underneath ? under_ : shown_)[frameRow * frameWidth];
        for (int x = 0; x < place.width; ++x) shownRow_[x] = colours_[attributes[shownColumns_[x]]];
        // Rows are stepped by pitch, in bytes, because a surface may pad them beyond its visible
        // width.
        uint8_t* target = static_cast<uint8_t*>(surface->pixels) + (place.y + y) * surface->pitch +
                          place.x * surface->format->BytesPerPixel;
        SDL_ConvertPixels(place.width, 1, SDL_PIXELFORMAT_ARGB8888, shownRow_.data(), place.width * 4,
                          surface->format->format, target, surface->pitch);
    }
    if (whole) {
        target_.update(nullptr);
    } else if (top <= bottom) {
        // At double size a change in frame row 5 alone gives top 10 and bottom 11, so a strip 2
        // high. If no window row matched, bottom is still -1 and nothing is updated.
        SDL_Rect area{place.x, place.y + top, place.width, bottom - top + 1};
        target_.update(&area);
    }
    redrawNeeded_ = false;
}

}  // namespace kalmeron
