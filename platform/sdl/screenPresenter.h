#pragma once
// The frame on a surface: its attributes in the palette's colours, scaled to
// the largest crisp size the surface holds and centred on black, a present
// at most every frame period, and of the rows that changed alone unless the
// whole picture must be drawn again. Main thread only; it reads the frame the
// program thread draws into, and nothing else of the program's.
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/frameBuffer.h"

struct SDL_Surface;
struct SDL_Rect;

namespace kalmeron {

// Where the presenter draws: the window's surface, asked for at every present
// (the window system makes it again after a resize; none for now is allowed),
// and how a drawn part of it reaches the screen.
struct PresentTarget {
    std::function<SDL_Surface*()> surface;
    std::function<void(const SDL_Rect* area)> update;  // nullptr: the whole surface
};

class ScreenPresenter {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr auto framePeriod = std::chrono::microseconds(1'000'000 / 60);  // at most 60 presents a second

    explicit ScreenPresenter(PresentTarget target) : target_(std::move(target)) {}

    // Shows `frame` from now on, in `palette`'s colours, and draws all of it.
    void open(const FrameBuffer& frame, const Rgb (&palette)[16]);
    void close();  // shows no frame until the next open
    bool isOpen() const { return frame_ != nullptr; }

    // The window system lost or resized the picture: all of it is drawn
    // again, on black, at the next present.
    void redrawAll() { redrawNeeded_ = true; }

    // How long the main thread may sleep before a present is due: -1 for as
    // long as it likes (nothing to show and `programWaiting`, so nothing can
    // change), otherwise milliseconds. Read `programWaiting` before calling:
    // a frame drawn before the program blocked is then seen here.
    int msUntilDue(bool programWaiting) const;
    // The rows drawn since the last present, or all after redrawAll, once a
    // frame period has passed since it.
    void presentIfDue();
    // The rows drawn since the last present, now: what shownAttributes then
    // holds is what the screen shows.
    void presentChanges();

    // The attributes last taken from the frame, frameWidth x frameHeight,
    // row by row: what the screen shows. Empty before the first open.
    const uint8_t* shownAttributes() const { return shown_.data(); }
    const Rgb (&palette() const)[16] { return palette_; }

    // The preview of a new view: a picture of frameWidth x frameHeight
    // attributes shown in place of the frame, and under the frame's rows
    // once followScan is called: from then on the rows the scan has drawn
    // (down to the lowest with a colour in it) show the frame. It stays over
    // a frame's close and the next open.
    void showUnder(std::vector<uint8_t> picture);
    void followScan();
    void dropUnder();
    bool hasUnder() const { return !under_.empty(); }
    // What the screen shows now, preview and all, as attributes.
    std::vector<uint8_t> displayed() const;

private:
    RowSpan uploadWholeFrame();
    RowSpan upload(RowSpan rows);  // the frame's rows into shown_; returns them
    void show(RowSpan rows);        // those rows of shown_, or all of it after redrawNeeded_

    PresentTarget target_;
    const FrameBuffer* frame_ = nullptr;
    Rgb palette_[16]{};
    uint32_t colours_[16]{};
    std::vector<uint8_t> shown_;           // the attributes last uploaded: what the window shows
    std::vector<int> shownColumns_;        // the frame column each column of the picture shows
    std::vector<uint32_t> shownRow_;       // one row of the picture in ARGB, on its way to the window
    bool redrawNeeded_ = false;            // the window system lost or resized the picture
    std::vector<uint8_t> under_;           // the preview, or none
    bool followingScan_ = false;           // the frame's drawn rows show over the preview
    int revealedRows_ = -1;                // the frame's rows 0 to this show over it
    RowSpan revealed_;                     // rows newly revealed, for the next present
    Clock::time_point lastPresent_{};
};

}  // namespace kalmeron
