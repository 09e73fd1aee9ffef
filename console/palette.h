#pragma once
// The sixteen colours of mode 12, kept in one place for everything that shows
// or saves the screen: the window and the pictures written to files.
#include <cstdint>

#include "platform/frameBuffer.h"

namespace kalmeron {

namespace modeTwelve {

// As loaded into the colour registers, 0..63 per channel.
constexpr uint8_t colourRegisters[16][3] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};

struct Palette {
    Rgb colours[16];
};

// A register value scaled to a byte, rounded: v * 255 / 63.
constexpr uint8_t toByte(uint8_t value) { return static_cast<uint8_t>((value * 255 + 31) / 63); }

constexpr Palette makePalette() {
    Palette palette{};
    for (int i = 0; i < 16; ++i)
        palette.colours[i] = {toByte(colourRegisters[i][0]), toByte(colourRegisters[i][1]),
                              toByte(colourRegisters[i][2])};
    return palette;
}

inline constexpr Palette palette = makePalette();

}  // namespace modeTwelve

// Attribute i shows colour i.
inline const Rgb (&modeTwelvePalette())[16] { return modeTwelve::palette.colours; }

}  // namespace kalmeron
