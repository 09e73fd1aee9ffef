/*
 * Draws text, the key line and the entry cursor into the pixel frame, and decides for each write
 * whether it goes there or out as bytes. Until selectScreenMode has set mode 12, output goes to
 * the platform; after it, characters pass through drawAtCursor, which wraps and scrolls inside the
 * text window. The entry cursor is XORed over the pixels, so code that clears or redraws takes it
 * off first. Rows and columns of text count from 1, pixels from 0.
 */
#include <string>

#include "console/screenState.h"
#include "console/font.h"
#include "console/palette.h"
#include "console/runTimeError.h"
#include "platform/platform.h"

namespace kalmeron {

namespace {

constexpr int cellWidth = 8;
constexpr int cellHeight = 16;
constexpr int keyLineRow = 30;
// What clearing and scrolling leave behind, the text window's and the view's alike: black.
constexpr uint8_t blankAttribute = 0;

// Both ends are included. The frame is touched once for the whole fill, so the drawing hook runs
// once and not per row.
void fillPixelRows(ScreenState& screen, int top, int bottom, uint8_t attribute) {
    for (int y = top; y <= bottom; ++y) screen.frame.fillRow(y, attribute);
    screen.frame.touch();
}

// Row 2, column 3 starts at pixel x 16, y 16. Bit 0x80 is the leftmost pixel, and clear bits are
// written as 0, so the glyph fully replaces what its cell held.
void drawGlyph(ScreenState& screen, int row, int column, uint8_t code) {
    int left = (column - 1) * cellWidth, top = (row - 1) * cellHeight;
    for (int dy = 0; dy < cellHeight; ++dy) {
        uint8_t bits = cp437Glyphs[code][dy];
        for (int dx = 0; dx < cellWidth; ++dx)
            screen.frame.set(left + dx, top + dy, (bits & (0x80 >> dx)) ? screen.textColour : 0);
    }
    screen.frame.touch();
}

// Moves the text window's contents up one text row and blanks the bottom row.
void scrollTextWindow(ScreenState& screen) {
    int top = (screen.windowTop - 1) * cellHeight;
    int bottom = screen.windowBottom * cellHeight - 1;
    // Works from the top down, so each pixel row is read before it is overwritten. With window
    // rows 1 to 29, bottom is 463: rows 0 to 447 take the pixels 16 below them, and 448 to 463 are
    // blanked.
    for (int y = top; y + cellHeight <= bottom; ++y)
        for (int x = 0; x < frameWidth; ++x) screen.frame.set(x, y, screen.frame.at(x, y + cellHeight));
    fillPixelRows(screen, bottom - cellHeight + 1, bottom, blankAttribute);
}

void advanceRow(ScreenState& screen) {
    // The key line lies below the window. A cursor there returns to the window's bottom row, and
    // the test below then scrolls.
    if (screen.cursorRow == keyLineRow) screen.cursorRow = screen.windowBottom;
    if (screen.cursorRow < screen.windowBottom)
        ++screen.cursorRow;
    else
        scrollTextWindow(screen);
}

void startNextRow(ScreenState& screen) {
    screen.cursorColumn = 1;
    advanceRow(screen);
}

// A character past the row's last column wraps to the start of the next row.
void drawAtCursor(ScreenState& screen, uint8_t code) {
    // The wrap waits for the next character: after column 80 the cursor rests at 81, so a line end
    // that follows a full row moves down one row, not two.
    if (screen.cursorColumn > screen.textColumns) startNextRow(screen);
    drawGlyph(screen, screen.cursorRow, screen.cursorColumn, code);
    ++screen.cursorColumn;
}

// XOR undoes itself: a second call with the same shape, place and text colour restores the pixels.
// Colour 15 over 3 shows 12, and 15 over 12 gives 3 again.
void xorGlyph(ScreenState& screen, EntryGlyph shape, int row, int column) {
    int left = (column - 1) * cellWidth, top = (row - 1) * cellHeight;
    int first = shape == EntryGlyph::fullBlock ? 0 : cellHeight / 2;
    for (int dy = first; dy < cellHeight; ++dy)
        for (int dx = 0; dx < cellWidth; ++dx) {
            int x = left + dx, y = top + dy;
            screen.frame.set(x, y, static_cast<uint8_t>(screen.frame.at(x, y) ^ screen.textColour));
        }
    screen.frame.touch();
}

std::string textBytes(uint8_t code) {
    // Redirected output gets DOS line ends for both CR and LF.
    if (code == '\r' || code == '\n') return "\r\n";
    return std::string(1, static_cast<char>(code));
}

}  // namespace

void recordStartupScreen(ScreenState& screen, Platform& platform, bool outputIsConsole) {
    screen.platform = &platform;
    screen.outputToConsole = outputIsConsole;
    screen.mode = 0;
    screen.startup = StartupScreen{};
    screen.textColumns = screen.startup.columns;
    screen.windowTop = 1;
    // Leaves the last row out of the window: 25 rows give a bottom of 24.
    screen.windowBottom = static_cast<int16_t>(screen.startup.rows - 1);
    screen.cursorRow = 1;
    screen.cursorColumn = 1;
}

void selectScreenMode(ScreenState& screen, int16_t mode, CodePlace where) {
    // Only mode 12 exists here; the frame is blanked before it becomes visible.
    if (mode != 12) raiseError(errorNumber::illegalFunctionCall, where);
    const Rgb (&palette)[16] = modeTwelvePalette();
    fillPixelRows(screen, 0, frameHeight - 1, blankAttribute);
    // The mode is still unchanged here, so when opening fails from the text screen, the error
    // report goes out as bytes and not into a frame nobody shows.
    if (!screen.platform->openGraphics(screen.frame, palette)) raiseError(errorNumber::illegalFunctionCall, where);

    hideEntryCursor(screen);
    screen.mode = 12;
    screen.used = true;
    screen.maxColour = graphicsMaxColour;
    screen.textColour = 15;
    screen.textColumns = 80;
    screen.windowTop = 1;
    screen.windowBottom = 29;
    screen.cursorRow = 1;
    screen.cursorColumn = 1;
    // Needs the mode, colour and column count set above; in another mode it would return without
    // drawing.
    drawKeyLine(screen);
    screen.viewLeft = 0;
    screen.viewTop = 0;
    // The view's edges are inclusive, as plotPoint tests them: 639 and 479 are the last pixels it
    // accepts.
    screen.viewRight = frameWidth - 1;
    screen.viewBottom = frameHeight - 1;
}

void clearScreen(ScreenState& screen) {
    if (screen.mode != 12) {
        screen.platform->clearTextScreen();
        screen.cursorRow = 1;
        screen.cursorColumn = 1;
        return;
    }
    // Must precede the fills: XORing the cursor away afterwards would draw it onto the blank
    // screen.
    hideEntryCursor(screen);
    fillPixelRows(screen, (screen.windowTop - 1) * cellHeight, screen.windowBottom * cellHeight - 1, blankAttribute);
    fillPixelRows(screen, screen.viewTop, screen.viewBottom, blankAttribute);
    // A full-height view covers pixel rows 464 to 479, so the fill above wipes the key line as
    // well.
    drawKeyLine(screen);
    screen.cursorRow = 1;
    screen.cursorColumn = 1;
}

void restoreStartupScreen(ScreenState& screen) {
    hideEntryCursor(screen);
    screen.platform->closeGraphics();
    // Keeps the platform and the output setting but returns to mode 0, so later text is handed to
    // the platform.
    recordStartupScreen(screen, *screen.platform, screen.outputToConsole);
}

void plotPointOutsideGraphics(CodePlace where) { raiseError(errorNumber::illegalFunctionCall, where); }

// Takes no account of an active entry: redirected output gets this line end even where writeChar
// would hold back the echo.
void newLine(ScreenState& screen) {
    if (!screen.outputToConsole || screen.mode != 12) {
        screen.platform->writeOutput("\r\n");
        return;
    }
    startNextRow(screen);
}

void writeChar(ScreenState& screen, uint8_t code) {
    // An entry's echo is drawn in mode 12 even when output is redirected; in any other mode it is
    // dropped.
    if ((!screen.outputToConsole && !screen.lineEntryActive) || screen.mode != 12) {
        // Redirected text (and anything before the graphics screen exists)
        // goes out as bytes; the echo of an entry never does.
        if (!screen.lineEntryActive) screen.platform->writeOutput(textBytes(code));
        return;
    }
    if (code == '\r' || (code == '\n' && !screen.lineEntryActive))
        startNextRow(screen);
    else
        drawAtCursor(screen, code);
}

void writeText(ScreenState& screen, std::string_view text) {
    for (char c : text) writeChar(screen, static_cast<uint8_t>(c));
}

void showEntryCursor(ScreenState& screen, EntryGlyph shape) {
    hideEntryCursor(screen);
    if (shape == EntryGlyph::none || screen.mode != 12) return;
    int row = screen.cursorRow, column = screen.cursorColumn;
    if (column > screen.textColumns) {
        // A full row: the next character goes to the start of the row below.
        if (row >= screen.windowBottom) return;
        // On the window's bottom row the next character would scroll first, so no cursor is shown
        // there.
        ++row;
        column = 1;
    }
    xorGlyph(screen, shape, row, column);
    // Records where the glyph was drawn, since the text cursor may have moved by the time it is
    // hidden.
    screen.entryGlyph = shape;
    screen.entryGlyphRow = static_cast<int16_t>(row);
    screen.entryGlyphColumn = static_cast<int16_t>(column);
}

// Does nothing when no cursor is shown, so callers need not check. The text colour must still be
// the one it was drawn with.
void hideEntryCursor(ScreenState& screen) {
    if (screen.entryGlyph == EntryGlyph::none) return;
    xorGlyph(screen, screen.entryGlyph, screen.entryGlyphRow, screen.entryGlyphColumn);
    screen.entryGlyph = EntryGlyph::none;
}

void drawKeyLine(ScreenState& screen) {
    if (screen.mode != 12) return;
    hideEntryCursor(screen);
    if (!screen.keyLineOn) {
        int top = (keyLineRow - 1) * cellHeight;
        fillPixelRows(screen, top, top + cellHeight - 1, blankAttribute);
        return;
    }
    // One field of 8 columns per function key: its number, its (empty) text
    // padded to the field, and a blank.
    int fields = screen.textColumns / 8;
    for (int column = 1; column <= screen.textColumns; ++column) {
        // Column 9 gives key 2, offset 0, and draws "2"; column 74 gives key 10, offset 1, and
        // draws "0". Columns beyond the last whole field stay blank.
        int key = (column - 1) / 8 + 1, offset = (column - 1) % 8;
        std::string number = std::to_string(key);
        bool digit = key <= fields && offset < static_cast<int>(number.size());
        drawGlyph(screen, keyLineRow, column, digit ? static_cast<uint8_t>(number[offset]) : ' ');
    }
}

void consoleWrite(ScreenState& screen, std::string_view bytes) {
    if (!screen.outputToConsole || screen.mode != 12) {
        screen.platform->writeOutput(bytes);
        return;
    }
    // The teletype of the console: CR and LF move the text cursor separately.
    hideEntryCursor(screen);
    for (char c : bytes) {
        uint8_t code = static_cast<uint8_t>(c);
        if (code == '\r') {
            screen.cursorColumn = 1;
        } else if (code == '\n') {
            // Keeps the column: "A\nB" from column 1 puts B in column 2 of the next row.
            advanceRow(screen);
        } else {
            drawAtCursor(screen, code);
        }
    }
}

}  // namespace kalmeron
