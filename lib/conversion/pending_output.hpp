// The converted text that has not yet been handed to the output stream.
#pragma once

#include "fixed_text.hpp"
#include "format.hpp"

#include <cstddef>

namespace at2ansi {

struct OutputStream;

// The driver flushes before handling a character once the pending text is
// longer than this. The longest single addition is a 14-character colour
// sequence, so the text never grows past 124 characters; the 24-bit colour
// sequences of the VGA colours take more, which the capacity allows for.
inline constexpr std::size_t FlushThreshold = 110;
inline constexpr std::size_t PendingCapacity = FlushThreshold + 48;
static_assert(FlushThreshold + LongestSequence({.Vga = true}) <= PendingCapacity);

using PendingOutput = FixedText<PendingCapacity>;

// Hands the whole pending text to the output unchanged, then empties it.
void FlushPending(PendingOutput& pending, OutputStream& output);

} // namespace at2ansi
