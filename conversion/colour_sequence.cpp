#include "colour_sequence.hpp"

#include <cassert>
#include <string_view>

namespace at2ansi {

namespace {

// PC colour c maps to ANSI colour digit c with bits 0 and 2 swapped; "1"
// marks a bright foreground and "5" blinking text. Light grey is the
// terminal's default foreground and black its default background, so
// neither is ever named.
constexpr std::string_view SteadyForeground[16] = {
    ";30",   ";34",   ";32",   ";36",   ";31",   ";35",   ";33",   "",
    ";1;30", ";1;34", ";1;32", ";1;36", ";1;31", ";1;35", ";1;33", ";1",
};

constexpr std::string_view BlinkingForeground[16] = {
    ";5;30",   ";5;34",   ";5;32",   ";5;36",   ";5;31",   ";5;35",   ";5;33",   ";5",
    ";1;5;30", ";1;5;34", ";1;5;32", ";1;5;36", ";1;5;31", ";1;5;35", ";1;5;33", ";1;5",
};

constexpr std::string_view Background[8] = {
    "m", ";44m", ";42m", ";46m", ";41m", ";45m", ";43m", ";47m",
};

} // namespace

void StartForegroundCode(SequenceText& sequence, std::int16_t ForegroundIndex)
{
    sequence.Length = 0;
    sequence.Append("\x1b[0");
    if (ForegroundIndex >= BlinkOffset) {
        assert(ForegroundIndex < BlinkOffset + 16);
        sequence.Append(BlinkingForeground[ForegroundIndex - BlinkOffset]);
    } else {
        assert(ForegroundIndex >= 0 && ForegroundIndex < 16);
        sequence.Append(SteadyForeground[ForegroundIndex]);
    }
}

void FinishBackgroundCode(SequenceText& sequence, std::int16_t BackgroundIndex,
                          PendingOutput& pending)
{
    assert(BackgroundIndex >= 0 && BackgroundIndex < 8);
    sequence.Append(Background[BackgroundIndex]);
    pending.Append(sequence.View());
}

} // namespace at2ansi
