// The facts of the PC's colours, each stated once: its palette, how ANSI
// numbers its colours, how a code's digits ask for blinking, how iCE
// shows a blinking cell, and which of its colours stands for one of a
// terminal's 256 or 16 million. The page's classes, the terminal's
// sequences and the sweep's tables are all made from these.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace at2ansi {

// The colours of the PC's text mode as its VGA card shows them, 0 to 15.
inline constexpr std::uint32_t VgaPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// The PC numbers its eight dark colours blue first, ANSI red first: bits 0
// and 2 swapped, which turns either numbering into the other.
constexpr int OtherColourOrder(int colour)
{
    return (colour & 2) | (colour >> 2 & 1) | (colour << 2 & 4);
}

// Of the VGA palette, the colour nearest to red, green and blue of 0 to
// 255: the least squared distance in RGB, a tie going to the lower number.
constexpr int NearestVgaColour(int red, int green, int blue)
{
    auto distance = [&](std::uint32_t rgb) {
        int r = red - static_cast<int>(rgb >> 16), g = green - static_cast<int>(rgb >> 8 & 0xFF),
            b = blue - static_cast<int>(rgb & 0xFF);
        return r * r + g * g + b * b;
    };
    int nearest = 0;
    for (int colour = 1; colour < 16; ++colour)
        if (distance(VgaPalette[colour]) < distance(VgaPalette[nearest]))
            nearest = colour;
    return nearest;
}

// Colours 8 to 15 are the bright forms of 0 to 7, each this far on.
inline constexpr int BrightOffset = 8;

constexpr bool IsBright(int colour)
{
    return (colour & BrightOffset) != 0;
}

// 0 to 7, for a colour of 0 to 15.
constexpr int DarkFormOf(int colour)
{
    return colour & (BrightOffset - 1);
}

// The VGA colour, 0 to 15, of each of the 256 that terminals number: 0 to
// 15 the sixteen, in ANSI's order; 16 to 231 a cube of 6 levels of red,
// green and blue; 232 to 255 a ramp of greys, 8 to 238 in steps of 10. The
// cube and the ramp take the nearest.
inline constexpr std::array<std::uint8_t, 256> VgaColourOf256 = [] {
    constexpr int levels[6] = {0, 95, 135, 175, 215, 255};
    std::array<std::uint8_t, 256> colours{};
    for (int index = 0; index < 256; ++index) {
        int cube = index - 16, grey = 8 + 10 * (index - 232);
        int colour = index < 16    ? (index & BrightOffset) | OtherColourOrder(DarkFormOf(index))
                   : index < 232 ? NearestVgaColour(levels[cube / 36], levels[cube / 6 % 6], levels[cube % 6])
                                 : NearestVgaColour(grey, grey, grey);
        colours[static_cast<std::size_t>(index)] = static_cast<std::uint8_t>(colour);
    }
    return colours;
}();

// Blinking foregrounds carry this offset after the blink fold: 128 to 143.
inline constexpr std::int16_t BlinkOffset = 128;

// The two colours of one colour code, after the blink fold.
struct ColourCode {
    std::int16_t BackgroundIndex; // 0 to 7
    std::int16_t ForegroundIndex; // 0 to 15, or 128 to 143 for blinking text
};

// A code's background digit of 8 to F asks for blinking text on the dark
// form of that colour: the blink fold, without a branch, for digits of 0
// to 15.
constexpr ColourCode ColoursOfDigits(unsigned background, unsigned foreground)
{
    unsigned blinking = background / BrightOffset;
    return {static_cast<std::int16_t>(DarkFormOf(static_cast<int>(background))),
            static_cast<std::int16_t>(foreground + blinking * BlinkOffset)};
}

constexpr bool IsBlinking(ColourCode code)
{
    return code.ForegroundIndex >= BlinkOffset;
}

// The foreground, 0 to 15, with the blink set apart.
constexpr int ForegroundOf(ColourCode code)
{
    return code.ForegroundIndex & (2 * BrightOffset - 1);
}

// How a cell's background and blink show: with iCE, a blinking cell shows
// steady on the bright form of its background instead. Arithmetic, not a
// branch, as which cells blink cannot be foreseen.
struct ShownColours {
    int Background; // 0 to 15
    bool Blink;
};

constexpr ShownColours ShownWithIce(int background, bool blink, bool ice)
{
    return {background + BrightOffset * (ice & blink), static_cast<bool>(blink & !ice)};
}

// The PC's own colours after a reset: light grey on black.
inline constexpr ColourCode PcDefaultColours{0, 7};

} // namespace at2ansi
