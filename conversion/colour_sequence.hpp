// Builds the ECMA-48 Select Graphic Rendition sequence for one colour code.
#pragma once

#include "fixed_text.hpp"
#include "pending_output.hpp"

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace at2ansi {

inline constexpr std::size_t SequenceCapacity = 255;

using SequenceText = FixedText<SequenceCapacity>;

// Blinking foregrounds carry this offset after the blink fold: 128 to 143.
inline constexpr std::int16_t BlinkOffset = 128;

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

// Every colour sequence, made once at build time by the two steps above, so
// that converting a code is one table look-up.
// An entry takes sixteen bytes, so that both finding one and copying one
// are a single move; its length lies in the last of them.
inline constexpr std::size_t ColourSequenceWidth = 16;

struct ColourSequence {
    char Chars[ColourSequenceWidth - 1]; // the longest sequence has 14 characters
    std::uint8_t Length;
};
static_assert(sizeof(ColourSequence) == ColourSequenceWidth);

constexpr std::size_t ColourSequenceSlot(std::int16_t ForegroundIndex, std::int16_t BackgroundIndex)
{
    // Steady foregrounds take slots 0 to 15, blinking ones 16 to 31.
    auto foreground = static_cast<std::size_t>((ForegroundIndex & 15) | ((ForegroundIndex & BlinkOffset) >> 3));
    return static_cast<std::size_t>(BackgroundIndex) * 32 + foreground;
}

constexpr std::array<ColourSequence, 256> BuildColourSequences()
{
    std::array<ColourSequence, 256> table{};
    for (int background = 0; background < 8; ++background)
        for (int foreground = 0; foreground < 16; ++foreground)
            for (int blink : {0, static_cast<int>(BlinkOffset)}) {
                auto ForegroundIndex = static_cast<std::int16_t>(foreground + blink);
                auto BackgroundIndex = static_cast<std::int16_t>(background);
                SequenceText sequence;
                FixedText<ColourSequenceWidth - 1> built;
                StartForegroundCode(sequence, ForegroundIndex);
                FinishBackgroundCode(sequence, BackgroundIndex, built);
                ColourSequence& entry = table[ColourSequenceSlot(ForegroundIndex, BackgroundIndex)];
                std::copy_n(built.Chars, built.Length, entry.Chars);
                entry.Length = static_cast<std::uint8_t>(built.Length);
            }
    return table;
}

inline constexpr std::array<ColourSequence, 256> ColourSequences = BuildColourSequences();

// The sequence that StartForegroundCode and FinishBackgroundCode build for
// these indices.
inline const ColourSequence& ColourSequenceFor(std::int16_t ForegroundIndex, std::int16_t BackgroundIndex)
{
    return ColourSequences[ColourSequenceSlot(ForegroundIndex, BackgroundIndex)];
}

} // namespace at2ansi
