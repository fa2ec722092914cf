// Recognises what follows an at-sign: a colour code (@1F@, or @1Fx@ with the
// third character dropped), a clear-screen code (@CLS@), or ordinary text,
// which passes through.
#pragma once

#include "colour_sequence.hpp"
#include "format.hpp"
#include "pending_output.hpp"

#include <at2ansi/at2ansi.hpp>

#include <array>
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

// What the characters of one code turn into: themselves, all five or the
// first four (the at-sign that closed them dropped), the clear-screen
// sequence, or the colour sequence of two colours.
enum class CodeKind : std::uint8_t { FiveCharacters, FourCharacters, ClearScreen, Colour };

struct Recognised {
    CodeKind Kind;
    ColourCode Colours; // for a colour code only
};

// Called just after an at-sign has been read: reads three or four more
// characters, with no end test between them, as HandleCode does.
CodeChars ReadCodeChars(InputStream& input);

// Called just after the driver has read an at-sign. Reads three or four more
// characters, with no end test between them, and appends to `pending` what
// they turn into, in the form that `options` asks for. Returns what they were.
CodeKind HandleCode(InputStream& input, PendingOutput& pending, const Options& options);

// Decides what a code turns into. `chars` starts with the at-sign, with
// Ctrl-Z for any character that could not be read; when the third character
// after the at-sign is an at-sign, the fifth is never looked at.
constexpr Recognised RecogniseCode(const char (&chars)[LongestCode])
{
    if (chars[3] != AtSign && chars[4] != AtSign)
        return {CodeKind::FiveCharacters, {}};

    ColourCode code{HexDigitValue(chars[1]), 0};
    if (code.BackgroundIndex < 0)
        return {CodeKind::FourCharacters, {}};
    if (IsLetter(chars[2], 'L')) {
        // @xLS@ clears the screen. @xL@ and its like are not codes and pass
        // through as ordinary text, so that no input vanishes.
        return {IsLetter(chars[3], 'S') ? CodeKind::ClearScreen : CodeKind::FourCharacters, {}};
    }
    code.ForegroundIndex = HexDigitValue(chars[2]);
    if (code.ForegroundIndex < 0)
        return {CodeKind::FourCharacters, {}};

    // A bright background (8 to 15) means blinking text on the dark form of
    // that colour.
    if (code.BackgroundIndex >= 8) {
        code.BackgroundIndex = static_cast<std::int16_t>(code.BackgroundIndex - 8);
        code.ForegroundIndex = static_cast<std::int16_t>(code.ForegroundIndex + BlinkOffset);
    }
    return {CodeKind::Colour, code};
}

// How many of a code's characters pass through for each kind that passes.
constexpr std::size_t PassedThrough(CodeKind kind)
{
    return kind == CodeKind::FiveCharacters ? LongestCode : LongestCode - 1;
}

// Appends the first `count` characters of the code, or as many of them as
// were read.
void PassThroughSequence(const CodeChars& code, std::size_t count, PendingOutput& pending);

// ESC "[2J", which erases the whole screen. For today's terminals ESC "[H"
// follows, which puts the cursor home, as the PC's clear did.
template <std::size_t Capacity>
constexpr void AppendClearScreen(const Options& options, FixedText<Capacity>& pending)
{
    pending.Append("\x1b[2J");
    if (options.Utf8)
        pending.Append("\x1b[H");
}

template <std::size_t Capacity>
constexpr void AppendColours(ColourCode code, const Options& options, FixedText<Capacity>& pending)
{
    if (options.Vga) {
        AppendVgaColours(code, pending, options.Ice);
    } else {
        SequenceText sequence;
        StartForegroundCode(sequence, code.ForegroundIndex);
        FinishBackgroundCode(sequence, code.BackgroundIndex, pending);
    }
}

// Appends the sequence that a clear-screen or a colour code turns into.
template <std::size_t Capacity>
constexpr void AppendSequence(const Recognised& code, const Options& options, FixedText<Capacity>& pending)
{
    if (code.Kind == CodeKind::ClearScreen)
        AppendClearScreen(options, pending);
    else
        AppendColours(code.Colours, options, pending);
}

} // namespace at2ansi
