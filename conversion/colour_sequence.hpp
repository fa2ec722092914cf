// Builds the ECMA-48 Select Graphic Rendition sequence for one colour code.
#pragma once

#include "fixed_text.hpp"
#include "pending_output.hpp"

#include <cstddef>
#include <cstdint>

namespace at2ansi {

inline constexpr std::size_t SequenceCapacity = 255;

using SequenceText = FixedText<SequenceCapacity>;

// Blinking foregrounds carry this offset after the blink fold: 128 to 143.
inline constexpr std::int16_t BlinkOffset = 128;

// Starts the sequence afresh: ESC "[0" and the parameters for the
// foreground, 0 to 15 for steady text or 128 to 143 for blinking text.
void StartForegroundCode(SequenceText& sequence, std::int16_t ForegroundIndex);

// Ends the sequence with the background colour, 0 to 7, and "m", and
// appends the whole of it to the pending output.
void FinishBackgroundCode(SequenceText& sequence, std::int16_t BackgroundIndex,
                          PendingOutput& pending);

} // namespace at2ansi
