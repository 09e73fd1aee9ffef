#pragma once
// How a colour handed to the point plot becomes the attribute its pixel
// stores: the low 8 bits, anything above the screen's highest attribute
// shown as that one.
#include <cstdint>

namespace kalmeron {

// The graphics screen's highest attribute: its palette has 16 colours.
constexpr uint8_t graphicsMaxColour = 15;

constexpr uint8_t colourAttribute(int16_t colour, uint8_t maxColour = graphicsMaxColour) {
    uint8_t attribute = static_cast<uint8_t>(colour);
    return attribute > maxColour ? maxColour : attribute;
}

}  // namespace kalmeron
