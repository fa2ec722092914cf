// Decodes what follows an at-sign: a colour code (@1F@, or @1Fx@ with the
// third character dropped), a clear-screen code (@CLS@), or ordinary text,
// which passes through. The converter writes what a code decodes to as a
// sequence; the layout plays it on a screen. Both read codes here alone.
#pragma once

#include "colours.hpp"
#include "format.hpp"

#include <cstddef>
#include <cstdint>

namespace at2ansi {

struct InputStream;

// The at-sign and the characters read after it. A read past the end of the
// input yields Ctrl-Z for the decisions below, but only the characters
// really read (always a prefix) may reach the output.
struct CodeChars {
    char Chars[LongestCode];
    std::size_t ReadCount;
};

// What the characters of one code mean: themselves, all five or the first
// four (the at-sign that closed them dropped), a clear, or two colours.
enum class CodeKind : std::uint8_t { FiveCharacters, FourCharacters, ClearScreen, Colour };

struct DecodedCode {
    CodeKind Kind;
    ColourCode Colours; // for a colour code only
};

// Called just after an at-sign has been read: reads three or four more
// characters, with no end test between them.
CodeChars ReadCodeChars(InputStream& input);

// Decides what a code means. `chars` starts with the at-sign, with Ctrl-Z
// for any character that could not be read; when the third character after
// the at-sign is an at-sign, the fifth is never looked at.
constexpr DecodedCode DecodeCode(const char (&chars)[LongestCode])
{
    if (chars[3] != AtSign && chars[4] != AtSign)
        return {CodeKind::FiveCharacters, {}};

    std::int16_t background = HexDigitValue(chars[1]);
    if (background < 0)
        return {CodeKind::FourCharacters, {}};
    if (IsLetter(chars[2], 'L')) {
        // @xLS@ clears the screen. @xL@ and its like are not codes and pass
        // through as ordinary text, so that no input vanishes.
        return {IsLetter(chars[3], 'S') ? CodeKind::ClearScreen : CodeKind::FourCharacters, {}};
    }
    std::int16_t foreground = HexDigitValue(chars[2]);
    if (foreground < 0)
        return {CodeKind::FourCharacters, {}};
    return {CodeKind::Colour, ColoursOfDigits(static_cast<unsigned>(background), static_cast<unsigned>(foreground))};
}

// How many of a code's characters pass through for each kind that passes.
constexpr std::size_t PassedThrough(CodeKind kind)
{
    return kind == CodeKind::FiveCharacters ? LongestCode : LongestCode - 1;
}

// The decoder's decisions as tables, made from DecodeCode itself when the
// program is built, so that a code is decoded with a few look-ups and no
// branch whose way cannot be foreseen. Its decisions look only at which of
// five kinds each of the four characters after the at-sign is, so one trial
// per combination of kinds tells them all; a colour code's colours are then
// told by the values of its two digits. The differential test and the
// fuzzer hold the sweep to a plain model, should the decoder ever look at
// more.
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

// Digit values carry this bit for characters that are no digit.
inline constexpr std::uint16_t NoDigit = 0x100;
inline constexpr unsigned NotColourSlot = NoDigit | NoDigit << 4;

struct CodeTables {
    std::uint8_t Kind[256];           // a CharKind
    std::uint16_t DigitValue[256];
    CodeKind Outcomes[8 * 8 * 8 * 8]; // by the kinds of the four characters, three bits each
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
                    tables.Outcomes[OutcomeSlot(k1, k2, k3, k4)] = DecodeCode(chars).Kind;
                }
    return tables;
}

// The tables are not inline: a file's own copy is one the compiler may
// align, and then load a text at a time with aligned moves.
constexpr CodeTables Codes = BuildCodeTables();

// The colours of a code closed by its third character, `at` its at-sign,
// when both characters between are digits: two look-ups and the blink
// fold, with no branch. False when either is no digit.
constexpr bool DecodeDigitPair(const char* at, ColourCode& colours)
{
    unsigned background = Codes.DigitValue[static_cast<unsigned char>(at[1])];
    unsigned foreground = Codes.DigitValue[static_cast<unsigned char>(at[2])];
    colours = ColoursOfDigits(background, foreground);
    return ((background | foreground) & NoDigit) == 0;
}

} // namespace at2ansi
