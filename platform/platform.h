#pragma once
// The one seam between the program and the machine it runs on. The SDL
// window with the terminal implements it for real, FakePlatform for tests.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/frameBuffer.h"
#include "platform/keyQueue.h"
#include "platform/pcKey.h"

namespace kalmeron {

// Returns true when the stroke is swallowed (never reaches the queue).
// Called on whichever thread delivers the stroke, under KeyRouter's lock.
using KeyWatcher = std::function<bool(const KeyStroke&)>;

// Every call below comes from the program thread.
class Platform {
public:
    virtual ~Platform() = default;

    // Whether standard input / output are the console (a terminal).
    virtual bool inputIsConsole() const = 0;
    virtual bool outputIsConsole() const = 0;

    // Standard output, as bytes.
    virtual void writeOutput(std::string_view bytes) = 0;
    // The start-up text screen: blank it and home its cursor.
    virtual void clearTextScreen() = 0;

    // Shows `frame` in the given palette; false when no graphics display exists.
    virtual bool openGraphics(const FrameBuffer& frame, const Rgb (&palette)[16]) = 0;
    // Back to the start-up text screen: the picture is no longer shown.
    virtual void closeGraphics() = 0;

    virtual void bell() = 0;

    virtual KeyQueue& keyQueue() = 0;
    // Every press and release passes the watcher before the queue; an empty
    // function removes it.
    virtual void setKeyWatcher(KeyWatcher watcher) = 0;

    // One line of standard input without its line end; nullopt at its end.
    // While it waits, `onEvent` runs whenever the watcher has swallowed a
    // stroke (it may throw, to end the run, or block, while paused).
    virtual std::optional<std::string> readInputLine(const std::function<void()>& onEvent) = 0;

    // What the screen itself does not tell: whether the picture is complete
    // and whether the program is held by the pause key. Never blocks.
    virtual void showRunState(bool pictureDone, bool paused) = 0;
    // The run has been reported and waits for the key that hands the console
    // back ("Hit any key"); the screen shows it, the platform is told, as an
    // interrupt then ends the run at once and a key still to be typed is not
    // that key. Never blocks.
    virtual void noteReturnWait() = 0;
    // What a page around the program says of its waits, which the screen
    // does not: the finished picture's key wait is over and the program
    // idles (a break now ends the run at once); and the watcher has recorded
    // a break, to be acted on at the program's next line, so on the finished
    // picture only once a key has ended its wait. The second comes on
    // whichever thread delivers the stroke, under the key router's lock.
    // Neither blocks.
    virtual void noteIdle() {}
    virtual void noteBreakRecorded() {}

    // For a record of the run kept around the program: each entry the
    // prompts accepted, in order, as the single stored; and the report the
    // run ended with ("*Break*", or the error's line without its line
    // breaks). Never blocks.
    virtual void noteEntry(float /*value*/) {}
    virtual void noteReport(std::string_view /*report*/) {}
};

}  // namespace kalmeron
