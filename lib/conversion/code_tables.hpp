// The tables the sweep converts codes with, filled by the decoder and the
// sequence builder themselves when the program is built: what each code
// becomes under each set of options.
#pragma once

#include "code_recogniser.hpp"
#include "colour_sequence.hpp"
#include "text_frame.hpp"

#include <at2ansi/at2ansi.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace at2ansi {

// The terminal's own colours fit sixteen bytes; the VGA colours in 24-bit
// colour take more.
constexpr std::size_t TextWidth(const Options& options)
{
    return options.Vga ? 48 : 16;
}

// A text of the tables, in `Width` bytes, so that finding one is a single
// look-up and copying one a few moves; its length lies in the last byte.
template <std::size_t Width>
struct PaddedText {
    char Chars[Width - 1];
    std::uint8_t Length;
};
static_assert(sizeof(PaddedText<16>) == 16);

// What codes turn into, for one set of options.
template <std::size_t Width>
struct TextTables {
    PaddedText<Width> Colours[16 * 16]; // by the values of the two digits
    PaddedText<Width> ClearScreen;
    std::uint8_t Lengths[4];            // by CodeKind, of the texts that are not colour sequences
    std::size_t LongestText;            // of all the texts above
    bool NotesColour;                   // whether the text's end depends on a colour being set
};

template <std::size_t Width>
constexpr PaddedText<Width> SequenceOf(const DecodedCode& code, const Options& options, std::size_t& longest)
{
    SequenceText text;
    AppendSequence(code, options, text);
    PaddedText<Width> padded{};
    for (std::size_t i = 0; i < text.Length && i < sizeof padded.Chars; ++i)
        padded.Chars[i] = text.Chars[i];
    padded.Length = static_cast<std::uint8_t>(text.Length);
    longest = std::max(longest, text.Length);
    return padded;
}

template <std::size_t Width>
constexpr TextTables<Width> BuildTextTables(const Options& options)
{
    TextTables<Width> tables{};
    tables.LongestText = LongestCode;
    for (CodeKind kind : {CodeKind::FiveCharacters, CodeKind::FourCharacters})
        tables.Lengths[static_cast<unsigned>(kind)] = static_cast<std::uint8_t>(PassedThrough(kind));
    tables.ClearScreen = SequenceOf<Width>({CodeKind::ClearScreen, {}}, options, tables.LongestText);
    tables.Lengths[static_cast<unsigned>(CodeKind::ClearScreen)] = tables.ClearScreen.Length;
    ForEachColourCode([&](const char (&chars)[LongestCode], int background, int foreground) {
        tables.Colours[background << 4 | foreground] = SequenceOf<Width>(DecodeCode(chars), options, tables.LongestText);
    });
    tables.NotesColour = EndsWithReset(options) && !StartsWithColours(options);
    return tables;
}

// One set of texts for each set of options, made when the program is built.
// The VGA colours need wider entries than the terminal's own.
constexpr Options Terminal{}, TerminalUtf8{.Utf8 = true}, Vga{.Vga = true}, VgaUtf8{.Utf8 = true, .Vga = true};
constexpr Options VgaIce{.Vga = true, .Ice = true}, VgaIceUtf8{.Utf8 = true, .Vga = true, .Ice = true};
constexpr auto TerminalTexts = BuildTextTables<TextWidth(Terminal)>(Terminal);
constexpr auto TerminalUtf8Texts = BuildTextTables<TextWidth(TerminalUtf8)>(TerminalUtf8);
constexpr auto VgaTexts = BuildTextTables<TextWidth(Vga)>(Vga);
constexpr auto VgaUtf8Texts = BuildTextTables<TextWidth(VgaUtf8)>(VgaUtf8);
constexpr auto VgaIceTexts = BuildTextTables<TextWidth(VgaIce)>(VgaIce);
constexpr auto VgaIceUtf8Texts = BuildTextTables<TextWidth(VgaIceUtf8)>(VgaIceUtf8);

// Every text can be copied in one move of its width, and is no longer than
// the format says the longest is.
template <std::size_t Width>
constexpr bool TextsFit(const TextTables<Width>& tables, const Options& options)
{
    return tables.LongestText < Width && tables.LongestText == std::max(LongestCode, LongestSequence(options));
}
static_assert(TextsFit(TerminalTexts, Terminal) && TextsFit(TerminalUtf8Texts, TerminalUtf8));
static_assert(TextsFit(VgaTexts, Vga) && TextsFit(VgaUtf8Texts, VgaUtf8));
static_assert(TextsFit(VgaIceTexts, VgaIce) && TextsFit(VgaIceUtf8Texts, VgaIceUtf8));

// The slot in Colours for two digit values, with NoDigit set in it, shifted
// or not, when either character is no digit.
inline unsigned ColourSlot(unsigned char first, unsigned char second)
{
    return static_cast<unsigned>(Codes.DigitValue[first] << 4 | Codes.DigitValue[second]);
}

} // namespace at2ansi
