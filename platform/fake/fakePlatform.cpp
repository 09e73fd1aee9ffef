/*
 * Plays the machine for a program under test, with the program's own waits moving the script
 * forward. A wait for a key takes the next step through the queue's feeder, and a wait for a line
 * takes steps in readInputLine. Strokes go through the router, so the key watcher sees them before
 * they are queued. The frame pointer and the list of run states each have a mutex, because other
 * threads read them.
 */
#include "platform/fake/fakePlatform.h"

#include <algorithm>
#include <chrono>

namespace kalmeron {

FakePlatform::FakePlatform() {
    router_.queue().setFeeder([this] { return feedNextStep(); });
}

void FakePlatform::afterDrawing(std::function<bool()> reached, std::function<void()> action) {
    drawingReached_ = std::move(reached);
    drawingAction_ = std::move(action);
}

void FakePlatform::drawingTurn() {
    if (!drawingAction_ || !drawingReached_()) return;
    // Taken out and cleared before the call, so that drawing done by the action itself does not
    // run it again.
    std::function<void()> action = std::move(drawingAction_);
    drawingAction_ = nullptr;
    action();
}

KeyStroke pressOf(PcKey key) {
    KeyStroke stroke;
    stroke.pcKey = key;
    return stroke;
}

KeyStroke ctrlBreak() { return breakStroke; }
KeyStroke ctrlNumLock() { return {PhysicalKey::numLock, false, true, false, false, std::nullopt}; }

std::vector<PcKey> keysOf(std::string_view text) {
    std::vector<PcKey> keys;
    for (char c : text) keys.push_back(PcKey::character(static_cast<uint8_t>(c)));
    return keys;
}

void FakePlatform::showRunState(bool pictureDone, bool paused) {
    ending_.noteRunState(paused);
    {
        std::lock_guard lock(runStateMutex_);
        runStates_.push_back({pictureDone, paused});
    }
    runStateShown_.notify_all();
}

std::vector<FakePlatform::RunState> FakePlatform::runStates() const {
    std::lock_guard lock(runStateMutex_);
    return runStates_;
}

// Searches the whole history, so a state that was shown earlier and has since changed still
// counts. Gives false after the time limit.
bool FakePlatform::waitForRunState(RunState state) const {
    std::unique_lock lock(runStateMutex_);
    return runStateShown_.wait_for(lock, std::chrono::seconds(60), [&] {
        return std::find(runStates_.begin(), runStates_.end(), state) != runStates_.end();
    });
}

void FakePlatform::finish() {
    // The user is done: keep what the screen shows now.
    shownFrame = frame();
    // Closed only after the copy, since closing can release the program from its wait.
    router_.queue().close();
}

// The whole list is one step: a single wait delivers all of it.
void FakePlatform::type(std::vector<KeyStroke> strokes) {
    script_.push_back([this, strokes = std::move(strokes)] {
        for (const KeyStroke& stroke : strokes) deliver(stroke);
    });
}

void FakePlatform::then(std::function<void()> action) { script_.push_back(std::move(action)); }

void FakePlatform::typeKeys(std::vector<PcKey> keys) {
    std::vector<KeyStroke> strokes;
    for (PcKey key : keys) strokes.push_back(pressOf(key));
    type(std::move(strokes));
}

void FakePlatform::typeText(std::string_view text) { typeKeys(keysOf(text)); }

void FakePlatform::typeAhead(std::vector<KeyStroke> strokes) {
    typeAhead_.insert(typeAhead_.end(), strokes.begin(), strokes.end());
}

// True means a step was taken, which need not have queued a key; false means the script is spent.
bool FakePlatform::feedNextStep() {
    if (script_.empty()) {
        if (!holdOpen) finish();
        return false;
    }
    takeNextStep();
    return true;
}

void FakePlatform::takeNextStep() {
    std::function<void()> step = std::move(script_.front());
    // Removed before it runs, so a step that checks or extends the script does not find itself
    // there. The script must not be empty.
    script_.pop_front();
    step();
}

void FakePlatform::setKeyWatcher(KeyWatcher watcher) {
    // Asked before the move, which leaves the watcher's content unspecified.
    bool removed = !watcher;
    router_.setWatcher(std::move(watcher));
    if (removed) return;
    // Delivered once the watcher is in place, so that it sees them, and emptied so that a later
    // watcher does not get them again.
    std::vector<KeyStroke> early = std::move(typeAhead_);
    typeAhead_.clear();
    for (const KeyStroke& stroke : early) deliver(stroke);
}

bool FakePlatform::openGraphics(const FrameBuffer& frame, const Rgb (&shownPalette)[16]) {
    if (!graphicsAvailable) return false;
    {
        std::lock_guard lock(frameMutex_);
        frame_ = &frame;
    }
    std::copy(std::begin(shownPalette), std::end(shownPalette), palette);
    graphicsOpen = true;
    // The hook is a plain function pointer and cannot capture, so the platform travels as its
    // context.
    frame.drawingHook = {[](void* platform) { static_cast<FakePlatform*>(platform)->drawingTurn(); }, this};
    return true;
}

void FakePlatform::closeGraphics() {
    // Comes before the lock below: frame() takes the same mutex, which a thread cannot lock twice.
    shownFrame = frame();
    graphicsOpen = false;
    // Once this returns no test thread still reads the frame, which the
    // program then frees.
    std::lock_guard lock(frameMutex_);
    if (frame_) frame_->drawingHook = {};
    frame_ = nullptr;
}

// Pixel x, y lands at y * 640 + x; the result is empty while no graphics are open. Holding the
// lock for the whole copy makes closeGraphics wait for it.
std::vector<uint8_t> FakePlatform::frame() const {
    std::vector<uint8_t> pixels;
    std::lock_guard lock(frameMutex_);
    const FrameBuffer* shown = frame_;
    if (!shown) return pixels;
    pixels.reserve(frameWidth * frameHeight);
    for (int y = 0; y < frameHeight; ++y)
        for (int x = 0; x < frameWidth; ++x) pixels.push_back(shown->at(x, y));
    return pixels;
}

std::optional<std::string> FakePlatform::readInputLine(const std::function<void()>& onEvent) {
    for (;;) {
        // As the real reader does: a stroke swallowed before the line comes
        // lets the program poll first (which may end the run, or pause it).
        if (strokeSwallowed_.exchange(false)) {
            if (onEvent) onEvent();
            continue;
        }
        // Ready lines come before further steps: with two lines left, two calls return without
        // touching the script.
        if (nextLine_ < inputLines.size()) return inputLines[nextLine_++];
        if (script_.empty()) return std::nullopt;
        takeNextStep();  // what the user does while the line is awaited
    }
}

}  // namespace kalmeron
