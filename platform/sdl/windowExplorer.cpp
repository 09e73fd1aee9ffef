// The window's explorer: the mouse's gestures on the picture, their
// preview, and the next view's run asked for. The mouse is the explorer's;
// the program's keys stay the program's, but for Esc while a drag is on,
// which ends the drag.
#include <SDL.h>

#include <cmath>

#include "platform/sdl/pictureScale.h"
#include "platform/sdl/previewPicture.h"
#include "platform/sdl/sdlPlatform.h"

namespace kalmeron {

namespace {

constexpr double dragThreshold = 3;  // screen pixels: less is a click
constexpr uint8_t boxColour = 15;    // bright white, over any picture

}  // namespace

bool SdlPlatform::gesturesTaken() const {
    // On a picture being drawn or finished, or while a gesture's run starts.
    return window_ && explorer_.gesture && explorer_.box && (scanStarted_ || explorerRun_ || nextRun_);
}

std::optional<std::array<double, 2>> SdlPlatform::screenPlace(int x, int y, bool onPicture) const {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    int width = 0, height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    if (!surface || width <= 0 || height <= 0) return std::nullopt;
    // Mouse places are the desktop's units, the picture is placed in real pixels.
    double density = double(surface->w) / width;
    PictureRect place = pictureRect({surface->w, surface->h});
    double sx = ((x + 0.5) * density - place.x) * frameWidth / place.width;
    double sy = ((y + 0.5) * density - place.y) * frameHeight / place.height;
    if (onPicture && !(sx >= 0 && sx < frameWidth && sy >= 0 && sy < frameHeight)) return std::nullopt;
    return std::array<double, 2>{sx, sy};
}

void SdlPlatform::takeGesture(const ViewGesture& gesture, std::vector<uint8_t> source) {
    std::vector<float> entries;
    {
        std::lock_guard hold(entriesLock_);
        entries = record_.entries;
    }
    std::optional<std::vector<std::string>> next = explorer_.gesture(gesture, entries);
    if (!next) {
        if ((gesture.kind == ViewGesture::pan || gesture.kind == ViewGesture::box) && !nextRun_) presenter_.dropUnder();
        if (gesture.kind == ViewGesture::zoom || gesture.kind == ViewGesture::box)
            title_.showNotice(gesture.factor > 1 || gesture.kind == ViewGesture::box ? "as deep as singles go"
                                                                                      : "as far as singles go");
        return;
    }
    // The preview at once; the program's rows replace it as they come.
    switch (gesture.kind) {
    case ViewGesture::zoom: source = zoomedPicture(source, gesture.x, gesture.y, gesture.factor); break;
    case ViewGesture::pan: source = shiftedPicture(source, gesture.dx, gesture.dy); break;
    case ViewGesture::box:
        if (auto part = explorer_.box(gesture.x, gesture.y, gesture.x + gesture.dx, gesture.y + gesture.dy))
            source = partPicture(source, (*part)[0], (*part)[1], (*part)[2], (*part)[3]);
        break;
    case ViewGesture::back:
    case ViewGesture::forward: break;  // the picture stays until the view's own rows come
    }
    presenter_.showUnder(std::move(source));
    presenter_.presentIfDue();
    title_.setReadout("");
    title_.setRunState("");  // the picture shown is no longer one that is done
    // The newest view wins: a run still ending for an older one starts this one.
    nextRun_ = std::move(next);
    ending_.endNow();
}

void SdlPlatform::takeWheel() {
    if (wheelNotches_ == 0) return;
    double notches = wheelNotches_;
    wheelNotches_ = 0;
    if (gesturesTaken() && !drag_)
        takeGesture({ViewGesture::zoom, wheelAt_[0], wheelAt_[1], std::exp2(notches)}, presenter_.displayed());
}

void SdlPlatform::showReadout(int x, int y) {
    std::optional<std::array<double, 2>> at = screenPlace(x, y, true);
    if (!at || !pictureDone_ || nextRun_ || drag_ || !explorer_.readout) {
        title_.setReadout("");
        return;
    }
    std::vector<float> entries;
    {
        std::lock_guard hold(entriesLock_);
        entries = record_.entries;
    }
    title_.setReadout(explorer_.readout((*at)[0], (*at)[1], entries));
}

bool SdlPlatform::handleMouse(const SDL_Event& event) {
    switch (event.type) {
    case SDL_MOUSEWHEEL: {
        if (!gesturesTaken()) return true;
        std::optional<std::array<double, 2>> at = screenPlace(event.wheel.mouseX, event.wheel.mouseY, true);
        if (!at) return true;
        // Precise deltas (a trackpad's) add up to the same factor as notches.
        float notches = event.wheel.preciseY;
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        wheelNotches_ += notches;
        wheelAt_ = *at;
        return true;
    }
    case SDL_MOUSEBUTTONDOWN: {
        if (!gesturesTaken()) return true;
        if (event.button.button == SDL_BUTTON_RIGHT || event.button.button == SDL_BUTTON_X1) {
            takeGesture({ViewGesture::back}, presenter_.displayed());
        } else if (event.button.button == SDL_BUTTON_X2) {
            takeGesture({ViewGesture::forward}, presenter_.displayed());
        } else if (event.button.button == SDL_BUTTON_LEFT && !drag_) {
            std::optional<std::array<double, 2>> at = screenPlace(event.button.x, event.button.y, true);
            if (!at) return true;
            bool box = SDL_GetModState() & KMOD_SHIFT;
            drag_ = Drag{box, (*at)[0], (*at)[1], (*at)[0], (*at)[1], false, presenter_.displayed()};
        }
        return true;
    }
    case SDL_MOUSEMOTION: {
        if (!drag_) {
            showReadout(event.motion.x, event.motion.y);
            return true;
        }
        std::optional<std::array<double, 2>> at = screenPlace(event.motion.x, event.motion.y, false);
        if (!at) return true;
        drag_->toX = (*at)[0];
        drag_->toY = (*at)[1];
        double dx = drag_->toX - drag_->fromX, dy = drag_->toY - drag_->fromY;
        drag_->moved = drag_->moved || std::hypot(dx, dy) >= dragThreshold;
        if (!drag_->moved) return true;
        if (!drag_->box) {
            presenter_.showUnder(shiftedPicture(drag_->picture, dx, dy));
        } else if (auto part = explorer_.box(drag_->fromX, drag_->fromY, drag_->toX, drag_->toY)) {
            presenter_.showUnder(
                outlinedPicture(drag_->picture, (*part)[0], (*part)[1], (*part)[2], (*part)[3], boxColour));
        }
        presenter_.presentIfDue();
        return true;
    }
    case SDL_MOUSEBUTTONUP: {
        if (event.button.button != SDL_BUTTON_LEFT || !drag_) return true;
        Drag drag = std::move(*drag_);
        drag_.reset();
        if (!drag.moved) return true;
        double dx = drag.toX - drag.fromX, dy = drag.toY - drag.fromY;
        if (drag.box) takeGesture({ViewGesture::box, drag.fromX, drag.fromY, 1, dx, dy}, std::move(drag.picture));
        else takeGesture({ViewGesture::pan, 0, 0, 1, dx, dy}, std::move(drag.picture));
        return true;
    }
    case SDL_KEYDOWN:
        if (!drag_ || event.key.keysym.sym != SDLK_ESCAPE) return false;
        drag_.reset();
        presenter_.dropUnder();
        return true;
    case SDL_KEYUP:
        return drag_ && event.key.keysym.sym == SDLK_ESCAPE;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_LEAVE) title_.setReadout("");
        return false;
    }
    return false;
}

}  // namespace kalmeron
