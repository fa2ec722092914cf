// Builds the ECMA-48 Select Graphic Rendition sequence for one colour code.
#pragma once

#include "colours.hpp"
#include "fixed_text.hpp"
#include "pending_output.hpp"

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace at2ansi {

inline constexpr std::size_t SequenceCapacity = 255;

using SequenceText = FixedText<SequenceCapacity>;

namespace colour_tables {

// The parameters of one colour, short enough to be copied in a move or two.
using Parameters = FixedText<8>;

// ";1" marks a bright foreground and ";5" blinking text, and ";3" with the
// ANSI digit names the colour. Light grey is the terminal's default
// foreground, so it is never named.
constexpr Parameters ForegroundParameters(int colour, bool blink)
{
    Parameters parameters{};
    if (IsBright(colour))
        parameters.Append(";1");
    if (blink)
        parameters.Append(";5");
    int dark = DarkFormOf(colour);
    if (dark != PcDefaultColours.ForegroundIndex) {
        parameters.Append(";3");
        parameters.Append(static_cast<char>('0' + OtherColourOrder(dark)));
    }
    return parameters;
}

// ";4" with the ANSI digit for a dark background, ";10" for a bright one,
// then "m". Black is the terminal's default background, so it is never named.
constexpr Parameters BackgroundParameters(int colour)
{
    Parameters parameters{};
    if (colour != PcDefaultColours.BackgroundIndex) {
        parameters.Append(IsBright(colour) ? ";10" : ";4");
        parameters.Append(static_cast<char>('0' + OtherColourOrder(DarkFormOf(colour))));
    }
    parameters.Append('m');
    return parameters;
}

template <typename Make>
constexpr std::array<Parameters, 16> TableOf(Make make)
{
    std::array<Parameters, 16> table{};
    for (int colour = 0; colour < 16; ++colour)
        table[colour] = make(colour);
    return table;
}

inline constexpr auto SteadyForeground = TableOf([](int colour) { return ForegroundParameters(colour, false); });
inline constexpr auto BlinkingForeground = TableOf([](int colour) { return ForegroundParameters(colour, true); });
inline constexpr auto Background = TableOf(BackgroundParameters);

} // namespace colour_tables

// Starts the sequence afresh: ESC "[0" and the parameters for the
// foreground, 0 to 15 for steady text or 128 to 143 for blinking text.
constexpr void StartForegroundCode(SequenceText& sequence, std::int16_t ForegroundIndex)
{
    sequence.Length = 0;
    sequence.Append("\x1b[0");
    if (ForegroundIndex >= BlinkOffset) {
        assert(ForegroundIndex < BlinkOffset + 16);
        sequence.Append(colour_tables::BlinkingForeground[ForegroundIndex - BlinkOffset].View());
    } else {
        assert(ForegroundIndex >= 0 && ForegroundIndex < 16);
        sequence.Append(colour_tables::SteadyForeground[ForegroundIndex].View());
    }
}

// Ends the sequence with the background colour, 0 to 7, and "m", and
// appends the whole of it to the pending output.
template <std::size_t Capacity>
constexpr void FinishBackgroundCode(SequenceText& sequence, std::int16_t BackgroundIndex,
                                    FixedText<Capacity>& pending)
{
    assert(BackgroundIndex >= 0 && BackgroundIndex < 8);
    sequence.Append(colour_tables::Background[BackgroundIndex].View());
    pending.Append(sequence.View());
}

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

// Both colours named exactly, whatever the terminal's theme: ESC "[0",
// ";5" for blinking text, then the foreground (0 to 15) and the background
// (0 to 7) in 24-bit colour. A bright foreground is its own colour, not
// bold. With `ice`, blinking text is shown on the bright form of its
// background instead.
template <std::size_t Capacity>
constexpr void AppendVgaColours(int foreground, int background, bool blink, bool ice, FixedText<Capacity>& text)
{
    assert(background >= 0 && background < BrightOffset);
    ShownColours shown = ShownWithIce(background, blink, ice);
    text.Append("\x1b[0");
    if (shown.Blink)
        text.Append(";5");
    AppendTrueColour(text, ";38;2", VgaPalette[foreground]);
    AppendTrueColour(text, ";48;2", VgaPalette[shown.Background]);
    text.Append('m');
}

template <std::size_t Capacity>
constexpr void AppendVgaColours(ColourCode code, FixedText<Capacity>& text, bool ice = false)
{
    AppendVgaColours(ForegroundOf(code), code.BackgroundIndex, IsBlinking(code), ice, text);
}

} // namespace at2ansi
