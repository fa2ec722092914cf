// A laid-out screen written for terminals, row by row: each row with its
// colours, ended by a reset and a line break, with no cursor movement, so
// that it shows the same in any terminal at least as wide as the screen, in
// a pager and in a file.
#pragma once

#include "screen.hpp"

#include <cstddef>

namespace at2ansi {

struct RowStyle {
    bool Utf8 = false; // characters in UTF-8, with the PC's glyphs for the control characters
    bool Vga = false;  // colours in 24-bit from the VGA palette, light grey on black named too, every cell written
    bool Ice = false;  // blinking cells shown on the bright form of their background
};

// The most a row of `width` cells may take.
constexpr std::size_t TerminalRowRoom(int width)
{
    return static_cast<std::size_t>(width) * 56 + 16;
}

// Rows for terminals have no frame: nothing comes before the first row or
// after the last.
inline constexpr std::size_t TerminalFrameRoom = 0;

// Writes a row at `out`, which has TerminalRowRoom(width) bytes; returns its
// length. The cells from `written` on are blanks. Trailing blank cells on
// black are left out, but under Vga.
std::size_t FormatTerminalRow(const Cell* cells, int width, int written, RowStyle style, char* out);

} // namespace at2ansi
