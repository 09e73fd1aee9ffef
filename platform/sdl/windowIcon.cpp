#include "platform/sdl/windowIcon.h"

#include <SDL.h>

namespace kalmeron {

void showWindowIcon(SDL_Window* window) {
    // SDL copies the pixels; the surface only lends them.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(windowIconPixels), windowIconSize,
                                                           windowIconSize, 24, windowIconSize * 3,
                                                           SDL_PIXELFORMAT_RGB24);
    if (!icon) return;  // a window without its icon is still the window
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

}  // namespace kalmeron
