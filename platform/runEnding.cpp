#include "platform/runEnding.h"

namespace kalmeron {

namespace {

// Supplied to every wait for a key while the run ends: a key the line
// editor would only clear its line with, should a prompt ever see it.
constexpr PcKey endingKey = PcKey::character(27);

}  // namespace

RunEnding::RunEnding(KeyRouter& router) : router_(router) {}

void RunEnding::endNow() {
    std::lock_guard lock(mutex_);
    endLocked();
}

void RunEnding::endLocked() {
    ending_ = true;
    // The break first: a wait that ends on the key then finds it recorded.
    router_.routeWhenWatched(breakStroke);
    router_.queue().supplyForever(endingKey);
}

void RunEnding::interrupt() {
    std::lock_guard lock(mutex_);
    if (ending_ || breakOnItsWay_ || returnWait_) {
        endLocked();
        return;
    }
    router_.routeWhenWatched(breakStroke);
    // While paused the break only resumes: the next one is a break again.
    if (!paused_) breakOnItsWay_ = true;
}

void RunEnding::noteRunState(bool paused) {
    std::lock_guard lock(mutex_);
    bool resumed = paused_ && !paused;
    paused_ = paused;
    // The break that ends the run may have been taken as a resume.
    if (ending_ && resumed) router_.route(breakStroke);
}

void RunEnding::startAfresh() {
    std::lock_guard lock(mutex_);
    ending_ = breakOnItsWay_ = paused_ = returnWait_ = false;
}

void RunEnding::noteReturnWait() {
    std::lock_guard lock(mutex_);
    returnWait_ = true;
}

}  // namespace kalmeron
