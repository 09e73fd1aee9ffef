#pragma once
// The 640x480 attribute frame, written by the program thread and read by the
// presenter. Relaxed atomics: a byte store costs the same as a plain one and
// the presenter may see a frame mid-draw, as a real display would.
#include <array>
#include <atomic>
#include <cstdint>

constexpr int frameWidth = 640;
constexpr int frameHeight = 480;

struct FrameBuffer {
    std::array<std::atomic<uint8_t>, frameWidth * frameHeight> pixels{};
    // Set by every drawing, taken by the presenter (which sees the frame as const).
    mutable std::atomic<bool> dirty{false};

    uint8_t at(int x, int y) const { return pixels[y * frameWidth + x].load(std::memory_order_relaxed); }
    void set(int x, int y, uint8_t attribute) {
        pixels[y * frameWidth + x].store(attribute, std::memory_order_relaxed);
    }
    void touch() { dirty.store(true, std::memory_order_release); }
};

struct Rgb {
    uint8_t r, g, b;
};
