// Builds the ECMA-48 Select Graphic Rendition sequence for one colour code.
#pragma once

#include "fixed_text.hpp"
#include "pending_output.hpp"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace at2ansi {

inline constexpr std::size_t SequenceCapacity = 255;

using SequenceText = FixedText<SequenceCapacity>;

// Blinking foregrounds carry this offset after the blink fold: 128 to 143.
inline constexpr std::int16_t BlinkOffset = 128;

// The two colours of one colour code, after the blink fold.
struct ColourCode {
    std::int16_t BackgroundIndex; // 0 to 7
    std::int16_t ForegroundIndex; // 0 to 15, or 128 to 143 for blinking text
};

namespace colour_tables {

// PC colour c maps to ANSI colour digit c with bits 0 and 2 swapped; "1"
// marks a bright foreground and "5" blinking text. Light grey is the
// terminal's default foreground and black its default background, so
// neither is ever named.
inline constexpr std::string_view SteadyForeground[16] = {
    ";30",   ";34",   ";32",   ";36",   ";31",   ";35",   ";33",   "",
    ";1;30", ";1;34", ";1;32", ";1;36", ";1;31", ";1;35", ";1;33", ";1",
};

inline constexpr std::string_view BlinkingForeground[16] = {
    ";5;30",   ";5;34",   ";5;32",   ";5;36",   ";5;31",   ";5;35",   ";5;33",   ";5",
    ";1;5;30", ";1;5;34", ";1;5;32", ";1;5;36", ";1;5;31", ";1;5;35", ";1;5;33", ";1;5",
};

inline constexpr std::string_view Background[8] = {
    "m", ";44m", ";42m", ";46m", ";41m", ";45m", ";43m", ";47m",
};

} // namespace colour_tables

// Starts the sequence afresh: ESC "[0" and the parameters for the
// foreground, 0 to 15 for steady text or 128 to 143 for blinking text.
constexpr void StartForegroundCode(SequenceText& sequence, std::int16_t ForegroundIndex)
{
    sequence.Length = 0;
    sequence.Append("\x1b[0");
    if (ForegroundIndex >= BlinkOffset) {
        assert(ForegroundIndex < BlinkOffset + 16);
        sequence.Append(colour_tables::BlinkingForeground[ForegroundIndex - BlinkOffset]);
    } else {
        assert(ForegroundIndex >= 0 && ForegroundIndex < 16);
        sequence.Append(colour_tables::SteadyForeground[ForegroundIndex]);
    }
}

// Ends the sequence with the background colour, 0 to 7, and "m", and
// appends the whole of it to the pending output.
template <std::size_t Capacity>
constexpr void FinishBackgroundCode(SequenceText& sequence, std::int16_t BackgroundIndex,
                                    FixedText<Capacity>& pending)
{
    assert(BackgroundIndex >= 0 && BackgroundIndex < 8);
    sequence.Append(colour_tables::Background[BackgroundIndex]);
    pending.Append(sequence.View());
}

// The colours of the PC's text mode as its VGA card shows them, 0 to 15.
inline constexpr std::uint32_t VgaPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// The PC's own colours after a reset: light grey on black.
inline constexpr ColourCode PcDefaultColours{0, 7};

template <std::size_t Capacity>
constexpr void AppendNumber(FixedText<Capacity>& text, unsigned number)
{
    if (number >= 10)
        AppendNumber(text, number / 10);
    text.Append(static_cast<char>('0' + number % 10));
}

// ";38;2;R;G;B" for a foreground, ";48;2;R;G;B" for a background.
template <std::size_t Capacity>
constexpr void AppendTrueColour(FixedText<Capacity>& text, const char* layer, std::uint32_t rgb)
{
    text.Append(layer);
    for (int shift : {16, 8, 0}) {
        text.Append(';');
        AppendNumber(text, rgb >> shift & 0xFF);
    }
}

// The same colour code with both colours named exactly, whatever the
// terminal's theme: ESC "[0", ";5" for blinking text, then the foreground
// and the background in 24-bit colour. A bright foreground is its own
// colour, not bold. With `ice`, blinking text is shown on the bright form of
// its background instead.
template <std::size_t Capacity>
constexpr void AppendVgaColours(ColourCode code, FixedText<Capacity>& pending, bool ice = false)
{
    assert(code.BackgroundIndex >= 0 && code.BackgroundIndex < 8);
    SequenceText sequence;
    sequence.Append("\x1b[0");
    bool blinking = code.ForegroundIndex >= BlinkOffset;
    if (blinking && !ice)
        sequence.Append(";5");
    AppendTrueColour(sequence, ";38;2", VgaPalette[code.ForegroundIndex & 15]);
    AppendTrueColour(sequence, ";48;2", VgaPalette[code.BackgroundIndex + (blinking && ice ? 8 : 0)]);
    sequence.Append('m');
    pending.Append(sequence.View());
}

} // namespace at2ansi
