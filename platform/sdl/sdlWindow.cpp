#include "platform/sdl/sdlPlatform.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <fcntl.h>

#include "platform/png/screenFile.h"
#include "platform/sdl/pictureScale.h"
#include "platform/sdl/windowIcon.h"

// The window itself, apart from the run and its events (sdlPlatform.cpp):
// making it, fitting it to the desktop, full screen, its surface, and the
// screen saved as a file; all on the main thread.
namespace kalmeron {

namespace {

// The desktop's usable area in logical units (the whole display when the
// window system does not say).
PixelSize usableArea(int display) {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0 && SDL_GetDisplayBounds(display, &usable) != 0)
        return {frameWidth, frameHeight};
    return {usable.w, usable.h};
}

}  // namespace

void SdlPlatform::toggleFullScreen() {
    // The desktop's own mode: no mode switch, the picture placed as in any window.
    bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    presenter_.redrawAll();
}

void SdlPlatform::saveScreen() {
    // Shown first, so that the file holds exactly what the window shows.
    presenter_.presentChanges();
    std::vector<float> entries;
    {
        std::lock_guard hold(entriesLock_);
        entries = record_.entries;
    }
    std::optional<std::string> name = saveScreenFile(AT_FDCWD, presenter_.shownAttributes(), presenter_.palette(),
                                                     screenTexts(entries, entryText_));
    title_.showNotice(name ? "saved " + *name : "cannot write here");
    if (name) record_.savedFiles.push_back(*name);
}

bool SdlPlatform::createWindow(const FrameBuffer& frame, const Rgb (&palette)[16]) {
    if (window_) {
        presenter_.open(frame, palette);
        return true;
    }

    // X11's own shared-memory image, not SDL's default of a texture through
    // the GL renderer: only that sends just the changed rows of a present,
    // where a GL present redraws the whole window (in software, without a
    // GPU: the cost that competed with the scan on few cores).
    if (const char* driver = SDL_GetCurrentVideoDriver(); driver && std::strcmp(driver, "x11") == 0)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Hidden until its size is known: that needs the window's pixel density.
    window_ = SDL_CreateWindow("KALMERON", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, frameWidth, frameHeight,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (window_) showWindowIcon(window_);
    if (!window_ || !SDL_GetWindowSurface(window_)) {
        destroyWindow();
        return false;
    }
    fitWindowToDesktop();
    title_.attach(window_);
    SDL_ShowWindow(window_);
    SDL_StartTextInput();
    presenter_.open(frame, palette);
    return true;
}

void SdlPlatform::fitWindowToDesktop() {
    int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
    int logicalWidth = 0, logicalHeight = 0, pixelWidth = 0, pixelHeight = 0;
    SDL_GetWindowSize(window_, &logicalWidth, &logicalHeight);
    double density = 1;
    SDL_GetWindowSizeInPixels(window_, &pixelWidth, &pixelHeight);
    if (pixelWidth > 0 && logicalWidth > 0) density = double(pixelWidth) / logicalWidth;
    PixelSize size = initialWindowSize(usableArea(display), density);
    SDL_SetWindowSize(window_, size.width, size.height);
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED_DISPLAY(display), SDL_WINDOWPOS_CENTERED_DISPLAY(display));
}

void SdlPlatform::destroyWindow() {
    if (window_) {
        SDL_StopTextInput();
        SDL_DestroyWindow(window_);
    }
    window_ = nullptr;
    presenter_.close();
    title_.detach();
}

SDL_Surface* SdlPlatform::windowSurface() {
    return SDL_GetWindowSurface(window_);
}

void SdlPlatform::updateWindow(const SDL_Rect* area) {
    if (area)
        SDL_UpdateWindowSurfaceRects(window_, area, 1);
    else
        SDL_UpdateWindowSurface(window_);
}

}  // namespace kalmeron
