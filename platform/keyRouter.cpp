/*
 * Judges a stroke and queues its key under one hold of the lock, so strokes from several threads
 * are queued in the order the watcher saw them. The routed notice comes after the lock is
 * released, so its receiver may call the router again.
 */
#include "platform/keyRouter.h"

namespace kalmeron {

KeyRouter::KeyRouter(Notices notices) : notices_(std::move(notices)) {}

void KeyRouter::setWatcher(KeyWatcher watcher) {
    {
        std::lock_guard lock(mutex_);
        watcher_ = std::move(watcher);
        // Removing a watcher leaves a held stroke in place for the next one.
        if (!watcher_ || !held_) return;
        passLocked(*held_);
        held_.reset();
    }
    if (notices_.routed) notices_.routed();
}

void KeyRouter::routeWhenWatched(const KeyStroke& stroke) {
    {
        std::lock_guard lock(mutex_);
        if (!watcher_) {
            // Replaces a stroke already held, so the latest one counts.
            held_ = stroke;
            return;
        }
        passLocked(stroke);
    }
    if (notices_.routed) notices_.routed();
}

void KeyRouter::startAfresh() {
    std::lock_guard lock(mutex_);
    held_.reset();
    queue_.startAfresh();
}

// The caller holds mutex_, which is not recursive: a watcher that called route or setWatcher from
// here would lock up.
bool KeyRouter::passLocked(const KeyStroke& stroke) {
    bool swallowed = watcher_ && watcher_(stroke);
    if (swallowed) {
        if (notices_.swallowed) notices_.swallowed();
    } else if (!stroke.release && stroke.pcKey) {
        queue_.push(*stroke.pcKey);
    }
    return swallowed;
}

bool KeyRouter::route(const KeyStroke& stroke) {
    bool swallowed;
    {
        std::lock_guard lock(mutex_);
        swallowed = passLocked(stroke);
    }
    if (notices_.routed) notices_.routed();
    return swallowed;
}

bool KeyRouter::route(std::span<const KeyboardInput> inputs) {
    if (inputs.empty()) return false;
    bool pressSwallowed = false;
    {
        std::lock_guard lock(mutex_);
        for (const KeyboardInput& input : inputs) {
            if (const KeyStroke* stroke = std::get_if<KeyStroke>(&input)) {
                // passLocked stands first so that releases reach the watcher too; with the tests
                // swapped they would be skipped.
                if (passLocked(*stroke) && !stroke->release) pressSwallowed = true;
            } else {
                // A bare key has no stroke to show, so it goes to the queue past the watcher.
                queue_.push(std::get<PcKey>(input));
            }
        }
    }
    if (notices_.routed) notices_.routed();
    return pressSwallowed;
}

}  // namespace kalmeron
