#pragma once
// 8x16 glyphs of code page 437, generated at build time from unifont.hex.
// Row 0 is the top; bit 7 of a row byte is the leftmost pixel.
#include <cstdint>

namespace kalmeron {

extern const uint8_t cp437Glyphs[256][16];

}  // namespace kalmeron
