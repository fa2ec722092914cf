// What the options write around a converted text: under --vga the PC's own
// colours before its first character, so that text before the first code
// looks as it did; and, where the text set a colour under -u or --vga, a
// reset after its end, so that the terminal is left in its own colours.
#pragma once

#include "colour_sequence.hpp"

#include <at2ansi/at2ansi.hpp>

namespace at2ansi {

constexpr bool StartsWithColours(const Options& options)
{
    return options.Vga;
}

constexpr bool EndsWithReset(const Options& options)
{
    return options.Utf8 || options.Vga;
}

template <std::size_t Capacity>
constexpr void AppendTextStart(const Options& options, FixedText<Capacity>& text)
{
    if (StartsWithColours(options))
        AppendVgaColours(PcDefaultColours, text);
}

template <std::size_t Capacity>
constexpr void AppendTextEnd(const Options& options, bool colourSet, FixedText<Capacity>& text)
{
    if (EndsWithReset(options) && colourSet)
        text.Append("\x1b[0m");
}

} // namespace at2ansi
