#pragma once
// The display as the program sees it: a 640x480, 16-colour raster with an
// 80x30 text grid over the same pixels.
#include <cstdint>
#include "failure/codePlace.h"
#include "console/colourAttribute.h"
#include <string_view>

#include "platform/frameBuffer.h"

namespace kalmeron {

class Platform;

enum class EntryGlyph : uint8_t { none, fullBlock, lowerHalfBlock };

struct StartupScreen {
    int16_t columns = 80, rows = 25;
};

struct ScreenState {
    int16_t mode = 0;
    FrameBuffer frame;
    uint8_t maxColour = 0;
    uint8_t textColour = 0;
    int16_t textColumns = 80;
    int16_t windowTop = 1, windowBottom = 24;
    int16_t cursorRow = 1, cursorColumn = 1;
    int16_t viewLeft = 0, viewTop = 0, viewRight = 0, viewBottom = 0;
    EntryGlyph entryGlyph = EntryGlyph::none;
    int16_t entryGlyphRow = 0, entryGlyphColumn = 0;
    bool keyLineOn = false;
    bool lineEntryActive = false;  // control codes are drawn as glyphs while set
    bool used = false;             // the program has touched the display
    StartupScreen startup;
    Platform* platform = nullptr;
    bool outputToConsole = true;   // false: text outside an entry goes to standard output
};

void recordStartupScreen(ScreenState& screen, Platform& platform, bool outputIsConsole);

void selectScreenMode(ScreenState& screen, int16_t mode, CodePlace where);
void clearScreen(ScreenState& screen);
void restoreStartupScreen(ScreenState& screen);

// Called at every step of every point: clip, reduce the colour, write one pixel.
[[noreturn]] void plotPointOutsideGraphics(CodePlace where);
inline void plotPoint(ScreenState& screen, int16_t x, int16_t y, int16_t colour, CodePlace where) {
    if (screen.mode != 12) [[unlikely]]
        plotPointOutsideGraphics(where);
    uint8_t attribute = colourAttribute(colour, screen.maxColour);
    if (x < screen.viewLeft || x > screen.viewRight || y < screen.viewTop || y > screen.viewBottom) return;
    screen.frame.set(x, y, attribute);
    screen.frame.touch();
}

void writeChar(ScreenState& screen, uint8_t code);
void writeText(ScreenState& screen, std::string_view text);
void newLine(ScreenState& screen);

void showEntryCursor(ScreenState& screen, EntryGlyph shape);
void hideEntryCursor(ScreenState& screen);
void drawKeyLine(ScreenState& screen);

// The console output of the operating system, drawn at the text cursor over
// whatever the graphics screen shows (or written to the terminal before it).
void consoleWrite(ScreenState& screen, std::string_view bytes);

}  // namespace kalmeron
