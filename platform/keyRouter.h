#pragma once
// The one road of every key stroke, whichever thread brings it (the window's
// events, the terminal's keys, the interrupt signal, the close button, the
// page, a test's script): the keyboard watcher sees it first, and the key of
// a press it lets pass goes to the key queue.
// The keys' family lives apart by layer: the PC key and stroke (pcKey.h)
// and the queue (keyQueue.h) here, in the interface every side sees; each
// keyboard's events put in the PC's terms in platform/keyboard/, which the
// window and the page share and the fuzzers build without SDL; SDL's events
// and the terminal's reader in platform/sdl/, the DOM's in platform/web/
// (the window and the page share no file); the watcher and the program's
// reads in console/keyboard.h, beside the run-time flags they raise; the
// line editor's keys in renderer/entry/editLine.cpp.
#include <functional>
#include <mutex>
#include <optional>
#include <span>

#include "platform/keyQueue.h"
#include "platform/pcKey.h"
#include "platform/platform.h"

namespace kalmeron {

class KeyRouter {
public:
    // What the platform is told; either may be left empty.
    struct Notices {
        // The watcher swallowed a stroke: a wait outside the key queue (a line
        // of redirected input) must let the program poll. Under the router's lock.
        std::function<void()> swallowed;
        // Strokes went by: the watcher may have changed what the program shows
        // next. After the router's lock is released.
        std::function<void()> routed;
    };

    explicit KeyRouter(Notices notices = {});

    KeyQueue& queue() { return queue_; }

    // On the program thread. Once it returns, the old watcher is never called
    // again; an empty function removes it and then nothing is swallowed. A
    // stroke held by routeWhenWatched goes to the new watcher first.
    void setWatcher(KeyWatcher watcher);

    // Any thread. Returns whether the watcher swallowed the stroke. A release
    // never queues anything.
    bool route(const KeyStroke& stroke);
    // What one keyboard event made, in order and under one hold of the lock.
    // Returns whether a press among them was swallowed.
    bool route(std::span<const KeyboardInput> inputs);
    // As route, but while no watcher is set the stroke is held (one at a
    // time) until one is: the break of an ending that comes before the
    // program watches its keys must not be lost. Any thread.
    void routeWhenWatched(const KeyStroke& stroke);
    // For the next run in the same process: no stroke held, the queue
    // empty and no longer supplied. Once the last run's program has ended.
    void startAfresh();

private:
    bool passLocked(const KeyStroke& stroke);

    Notices notices_;
    std::mutex mutex_;  // held across the watcher's call and the push of what passes
    KeyWatcher watcher_;
    std::optional<KeyStroke> held_;  // for the next watcher
    KeyQueue queue_;
};

}  // namespace kalmeron
