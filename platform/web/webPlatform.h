#pragma once
// The web page: a canvas for the graphics screen, a panel for standard
// output, DOM key events for the keyboard. With threads the program runs on
// a thread of its own, the page's script on the browser's main thread; in
// the one-thread build the program gives the page its turn whenever it
// waits and, during the scan, at every frame.
#include <atomic>
#include <mutex>
#include <vector>

#include "platform/keyRouter.h"
#include "platform/platform.h"
#include "platform/runEnding.h"
#include "platform/keyboard/pcKeyboard.h"
#include "platform/png/screenFile.h"
#include "platform/web/domKeys.h"
#include "platform/web/frameTurn.h"

namespace kalmeron {

class WebPlatform final : public Platform {
public:
    WebPlatform();
    ~WebPlatform() override;
    WebPlatform(const WebPlatform&) = delete;
    WebPlatform& operator=(const WebPlatform&) = delete;

    // Platform: on the program thread.
    bool inputIsConsole() const override { return true; }
    bool outputIsConsole() const override { return true; }
    void writeOutput(std::string_view bytes) override;
    void clearTextScreen() override;
    bool openGraphics(const FrameBuffer& frame, const Rgb (&palette)[16]) override;
    void closeGraphics() override;
    void bell() override;
    KeyQueue& keyQueue() override { return router_.queue(); }
    void setKeyWatcher(KeyWatcher watcher) override;
    std::optional<std::string> readInputLine(const std::function<void()>& onEvent) override;
    void showRunState(bool pictureDone, bool paused) override;
    void noteReturnWait() override;
    // The page's status line follows the program's waits and its report.
    void noteIdle() override;
    void noteBreakRecorded() override;
    void noteReport(std::string_view report) override;
    // The page keeps the five numbers for the link of the picture and its
    // zoom; Print Screen's pictures name them.
    void noteEntry(float value) override;
    // Before the run: how the program writes its entries, for those pictures.
    void writeEntriesWith(EntryText entryText) { entryText_ = entryText; }

    // The page's side, on the browser's main thread.
    // A key event; returns the window command it is, if any.
    std::optional<WindowCommand> takeKey(const DomKey& key);
    void takeBreakButton();  // the break combination, as Ctrl+Break
    // Ends the run at once, as the window's close button does: the page
    // starts another (Run again, a link, the zoom).
    void endRun();
    // Shows the frame as it is now and downloads it as kalmeron-NNNN.png.
    void saveScreen();

private:
    // The program never waits outside the key queue here, and the page's
    // main thread never sleeps: nobody to tell of a stroke.
    KeyRouter router_;
    RunEnding ending_{router_};
    PcKeyboard keyboard_;  // main thread only

    std::atomic<const FrameBuffer*> frame_{nullptr};
    FrameTurns turns_;  // program thread: the one-thread page's drawing hook
    Rgb palette_[16]{};
    std::vector<uint8_t> shown_;  // main thread: the attributes of a saved screen
    std::mutex entriesLock_;      // entries_: noted on the program thread, read by Print Screen
    std::vector<float> entries_;
    EntryText entryText_ = nullptr;
};

}  // namespace kalmeron
