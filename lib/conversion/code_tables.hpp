// The tables the sweep converts codes with, filled by the recogniser and the
// sequence builder themselves when the program is built: how each code is
// recognised, and what it becomes under each set of options.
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

// What each code becomes, worked out by the recogniser itself when the
// program is built, so that the sweep converts a code with a few look-ups
// and no branch whose way cannot be foreseen. The recogniser's decisions
// look only at which of five kinds each of the four characters after the
// at-sign is, so one trial per combination of kinds tells them all; colour
// sequences are then found by the values of the two digits. The
// differential test and the fuzzer hold the sweep to a plain model, should
// the recogniser ever look at more.
enum class CharKind : std::uint8_t { Other, Digit, LetterL, LetterS, AtSign, Count };
inline constexpr unsigned KindCount = static_cast<unsigned>(CharKind::Count);
inline constexpr char KindExamples[KindCount] = {'x', '0', 'L', 'S', AtSign};

constexpr CharKind KindOf(char c)
{
    if (c == AtSign)
        return CharKind::AtSign;
    if (HexDigitValue(c) >= 0)
        return CharKind::Digit;
    return IsLetter(c, 'L') ? CharKind::LetterL : IsLetter(c, 'S') ? CharKind::LetterS : CharKind::Other;
}

constexpr bool EachExampleStandsForItsKind()
{
    for (unsigned kind = 0; kind < KindCount; ++kind)
        if (KindOf(KindExamples[kind]) != static_cast<CharKind>(kind))
            return false;
    return true;
}
static_assert(EachExampleStandsForItsKind());

// A text of the tables, in `Width` bytes, so that finding one is a single
// look-up and copying one a few moves; its length lies in the last byte.
template <std::size_t Width>
struct PaddedText {
    char Chars[Width - 1];
    std::uint8_t Length;
};
static_assert(sizeof(PaddedText<16>) == 16);

// Digit values carry this bit for characters that are no digit.
inline constexpr std::uint16_t NoDigit = 0x100;
inline constexpr unsigned NotColourSlot = NoDigit | NoDigit << 4;

// How codes are recognised: the same for every option.
struct CodeTables {
    std::uint8_t Kind[256];           // a CharKind
    std::uint16_t DigitValue[256];
    CodeKind Outcomes[8 * 8 * 8 * 8]; // by the kinds of the four characters, three bits each
};

// What codes turn into, for one set of options.
template <std::size_t Width>
struct TextTables {
    PaddedText<Width> Colours[16 * 16]; // by the values of the two digits
    PaddedText<Width> ClearScreen;
    std::uint8_t Lengths[4];            // by CodeKind, of the texts that are not colour sequences
    std::size_t LongestText;            // of all the texts above
    bool NotesColour;                   // whether the text's end depends on a colour being set
};

constexpr unsigned OutcomeSlot(unsigned first, unsigned second, unsigned third, unsigned fourth)
{
    return first << 9 | second << 6 | third << 3 | fourth;
}

constexpr CodeTables BuildCodeTables()
{
    CodeTables tables{};
    for (int c = 0; c < 256; ++c) {
        tables.Kind[c] = static_cast<std::uint8_t>(KindOf(static_cast<char>(c)));
        std::int16_t value = HexDigitValue(static_cast<char>(c));
        tables.DigitValue[c] = value < 0 ? NoDigit : static_cast<std::uint16_t>(value);
    }
    for (unsigned k1 = 0; k1 < KindCount; ++k1)
        for (unsigned k2 = 0; k2 < KindCount; ++k2)
            for (unsigned k3 = 0; k3 < KindCount; ++k3)
                for (unsigned k4 = 0; k4 < KindCount; ++k4) {
                    const char chars[LongestCode] = {AtSign, KindExamples[k1], KindExamples[k2],
                                                     KindExamples[k3], KindExamples[k4]};
                    tables.Outcomes[OutcomeSlot(k1, k2, k3, k4)] = RecogniseCode(chars).Kind;
                }
    return tables;
}

// The tables are not inline: a file's own copy is one the compiler may
// align, and then load a text at a time with aligned moves.
constexpr CodeTables Codes = BuildCodeTables();

template <std::size_t Width>
constexpr PaddedText<Width> SequenceOf(const Recognised& code, const Options& options, std::size_t& longest)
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
        tables.Colours[background << 4 | foreground] = SequenceOf<Width>(RecogniseCode(chars), options, tables.LongestText);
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
