#pragma once
// A console on the fake platform, ready as start-up leaves it, plus a reader
// that turns the text cells of a frame back into characters.
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/font.h"
#include "console/keyboard.h"
#include "platform/fake/fakePlatform.h"
#include "renderer/scan/codePlaces.h"

namespace kalmeron {

struct TestConsole {
    FakePlatform platform;
    std::unique_ptr<Console> console = std::make_unique<Console>(platform);

    // What start-up does, without running a program.
    TestConsole() {
        console->runTime.keys = &platform.keyQueue();
        recordStartupScreen(console->screen, platform, true);
        platform.setKeyWatcher([&rt = console->runTime](const KeyStroke& s) { return keyboardWatcher(rt, s); });
    }
    ScreenState& screen() { return console->screen; }
    TestConsole& graphics() {
        selectScreenMode(console->screen, 12, CodePlace::graphicsMode);
        return *this;
    }
};

// The character whose white-on-black glyph fills the cell exactly, or '?'.
inline char cellAt(const std::vector<uint8_t>& frame, int row, int column) {
    for (int code = 0; code < 256; ++code) {
        bool same = true;
        for (int dy = 0; dy < 16 && same; ++dy)
            for (int dx = 0; dx < 8 && same; ++dx) {
                uint8_t pixel = frame[((row - 1) * 16 + dy) * frameWidth + (column - 1) * 8 + dx];
                bool lit = cp437Glyphs[code][dy] & (0x80 >> dx);
                same = pixel == (lit ? 15 : 0);
            }
        // A blank cell matches code 0 first; report it as a blank.
        if (same) return code == 0 || code == 255 ? ' ' : static_cast<char>(code);
    }
    return '?';
}

// A text row of the frame, trailing blanks dropped.
inline std::string rowText(const std::vector<uint8_t>& frame, int row) {
    std::string text;
    for (int column = 1; column <= 80; ++column) text += cellAt(frame, row, column);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

inline std::string rowText(const ScreenState& screen, int row) {
    std::vector<uint8_t> frame;
    for (int y = 0; y < frameHeight; ++y)
        for (int x = 0; x < frameWidth; ++x) frame.push_back(screen.frame.at(x, y));
    return rowText(frame, row);
}

inline PcKey key(char c) { return PcKey::character(static_cast<uint8_t>(c)); }
inline PcKey scanKey(uint8_t code) { return PcKey::scan(code); }

}  // namespace kalmeron
