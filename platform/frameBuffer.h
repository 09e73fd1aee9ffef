#pragma once
// The 640x480 attribute frame, written by the program thread and read by the
// presenter. Relaxed atomics: a byte store costs the same as a plain one and
// the presenter may see a frame mid-draw, as a real display would.
#include <array>
#include <atomic>
#include <cstdint>

namespace kalmeron {

constexpr int frameWidth = 640;
constexpr int frameHeight = 480;

// Rows first to last; none when first > last.
struct RowSpan {
    int first = frameHeight, last = -1;
    bool empty() const { return first > last; }
};

// What the platform that shows the frame does right after every drawing, on
// the program thread: a defined point of the picture, where the one-thread
// page takes its turn and a test's scripted user acts. None by default.
struct DrawingHook {
    void (*call)(void* context) = nullptr;
    void* context = nullptr;
};

struct FrameBuffer {
    std::array<std::atomic<uint8_t>, frameWidth * frameHeight> pixels{};
    // Every store marks its row, so that the presenter copies only those.
    // Release: a presenter that takes the mark sees the pixel stored before it.
    mutable std::array<std::atomic<bool>, frameHeight> rowChanged{};
    // Set by every drawing, taken by the presenter (which sees the frame as const).
    mutable std::atomic<bool> dirty{false};
    // Installed by the platform that shows the frame (which sees it as const
    // too), for as long as it shows it; read by the drawing, on the program
    // thread, where the platform installs it.
    mutable DrawingHook drawingHook;

    uint8_t at(int x, int y) const { return pixels[y * frameWidth + x].load(std::memory_order_relaxed); }
    // The drawing side, on the program thread: set, fillRow, touch.
    void set(int x, int y, uint8_t attribute) {
        pixels[y * frameWidth + x].store(attribute, std::memory_order_relaxed);
        rowChanged[y].store(true, std::memory_order_release);
    }
    // A whole row with one mark: clearing the screen is 300 000 stores.
    void fillRow(int y, uint8_t attribute) {
        for (int x = 0; x < frameWidth; ++x) pixels[y * frameWidth + x].store(attribute, std::memory_order_relaxed);
        rowChanged[y].store(true, std::memory_order_release);
    }
    void touch() {
        dirty.store(true, std::memory_order_release);
        if (drawingHook.call) drawingHook.call(drawingHook.context);
    }

    // The presenter's side, on its own thread: clears the marks of the rows changed since the
    // last call and returns the span they lie in. A store that races with
    // this is marked again and shows in the next span.
    RowSpan takeChangedRows() const {
        RowSpan span;
        for (int y = 0; y < frameHeight; ++y)
            if (rowChanged[y].load(std::memory_order_relaxed) &&
                rowChanged[y].exchange(false, std::memory_order_acquire)) {
                if (span.first > y) span.first = y;
                span.last = y;
            }
        return span;
    }
};

struct Rgb {
    uint8_t r, g, b;
};

}  // namespace kalmeron
