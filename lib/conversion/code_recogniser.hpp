// Converts what follows an at-sign, as the decoder reads it: the sequence
// of a colour or clear-screen code, or the characters that pass through.
#pragma once

#include "at_sign_codes.hpp"
#include "colour_sequence.hpp"
#include "format.hpp"
#include "pending_output.hpp"

#include <at2ansi/at2ansi.hpp>

#include <cstddef>
#include <cstdint>

namespace at2ansi {

struct InputStream;

// Called just after the driver has read an at-sign. Reads three or four more
// characters, with no end test between them, and appends to `pending` what
// they turn into, in the form that `options` asks for. Returns what they were.
CodeKind HandleCode(InputStream& input, PendingOutput& pending, const Options& options);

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
constexpr void AppendSequence(const DecodedCode& code, const Options& options, FixedText<Capacity>& pending)
{
    if (code.Kind == CodeKind::ClearScreen)
        AppendClearScreen(options, pending);
    else
        AppendColours(code.Colours, options, pending);
}

} // namespace at2ansi
