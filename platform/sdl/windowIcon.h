#pragma once
// The program's icon, the same the desktop entry shows: made at build time
// from the program's own picture (tools/makeIcon.cpp).
#include <cstdint>

struct SDL_Window;

namespace kalmeron {


constexpr int windowIconSize = 96;

// windowIconSize x windowIconSize pixels, row by row, three bytes (R, G, B) each.
extern const uint8_t windowIconPixels[windowIconSize * windowIconSize * 3];

void showWindowIcon(SDL_Window* window);

}  // namespace kalmeron
