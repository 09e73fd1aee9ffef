#pragma once
// The PC's view of the keyboard: what the BIOS would hand a program.
#include <cstdint>
#include <optional>
#include <variant>

namespace kalmeron {

// A key as the keyboard queue holds it: a character code 0..255, or an
// extended key (no character code) named by its PC scan code.
struct PcKey {
    bool extended = false;
    uint8_t value = 0;  // character code, or scan code when extended

    static constexpr PcKey character(uint8_t code) { return {false, code}; }
    static constexpr PcKey scan(uint8_t scanCode) { return {true, scanCode}; }
    friend constexpr bool operator==(PcKey, PcKey) = default;
};

// PC scan codes of the extended keys the line editor and the tests name.
namespace scanCode {
constexpr uint8_t ctrl2 = 0x03;  // Ctrl+2: the NUL character, delivered as 0;3
constexpr uint8_t shiftTab = 0x0F;
constexpr uint8_t altQ = 0x10, altP = 0x19, altA = 0x1E, altL = 0x26, altZ = 0x2C, altM = 0x32;
constexpr uint8_t f1 = 0x3B, f10 = 0x44;
constexpr uint8_t home = 0x47, up = 0x48, pageUp = 0x49, left = 0x4B, centre = 0x4C, right = 0x4D;
constexpr uint8_t end = 0x4F, down = 0x50, pageDown = 0x51, insert = 0x52, del = 0x53;
constexpr uint8_t shiftF1 = 0x54, shiftF10 = 0x5D, ctrlF1 = 0x5E, ctrlF10 = 0x67, altF1 = 0x68, altF10 = 0x71;
constexpr uint8_t ctrlLeft = 0x73, ctrlRight = 0x74, ctrlEnd = 0x75, ctrlPageDown = 0x76, ctrlHome = 0x77;
constexpr uint8_t alt1 = 0x78, alt0 = 0x81, altMinus = 0x82, altEquals = 0x83, ctrlPageUp = 0x84;
constexpr uint8_t f11 = 0x85, f12 = 0x86, shiftF11 = 0x87, shiftF12 = 0x88, ctrlF11 = 0x89, ctrlF12 = 0x8A;
constexpr uint8_t altF11 = 0x8B, altF12 = 0x8C;
constexpr uint8_t ctrlUp = 0x8D, ctrlDown = 0x91, ctrlInsert = 0x92, ctrlDelete = 0x93;
constexpr uint8_t altHome = 0x97, altUp = 0x98, altPageUp = 0x99, altLeft = 0x9B, altRight = 0x9D;
constexpr uint8_t altEnd = 0x9F, altDown = 0xA0, altPageDown = 0xA1, altInsert = 0xA2, altDelete = 0xA3;
}  // namespace scanCode

// The keys the keyboard watcher tells apart; everything else is `other`.
enum class PhysicalKey : uint8_t { other, scrollLock, pause, numLock, insert, capsLock, ctrl, shift, alt };

// One press or release as the watcher sees it, before the keyboard queue.
struct KeyStroke {
    PhysicalKey key = PhysicalKey::other;
    bool release = false;
    bool ctrl = false, alt = false, shift = false;  // held when the key arrived
    std::optional<PcKey> pcKey;                     // what a press yields, if anything
};

// The break combination as one stroke: Ctrl with Scroll Lock, the key that
// carries Break. The terminal's interrupt, the window's close button and the
// page's Break button all send it.
inline constexpr KeyStroke breakStroke{PhysicalKey::scrollLock, false, true, false, false, std::nullopt};

// What a keyboard hands on: a stroke, which the watcher sees first, or a key
// alone, queued as it is because the press that made it has already passed
// the watcher (typed text, an Alt key settled by what came after it).
using KeyboardInput = std::variant<KeyStroke, PcKey>;

}  // namespace kalmeron
