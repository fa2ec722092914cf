// A laid-out screen written for terminals, row by row: each row with its
// colours, ended by a reset and a line break, with no cursor movement, so
// that it shows the same in any terminal at least as wide as the screen, in
// a pager and in a file.
#pragma once

#include "form.hpp"
#include "screen.hpp"

#include <cstddef>

namespace at2ansi {

// The most a row of `width` cells may take.
constexpr std::size_t TerminalRowRoom(int width)
{
    return static_cast<std::size_t>(width) * 56 + 16;
}

// Writes a row at `out`, which has TerminalRowRoom(width) bytes; returns its
// length. The cells from `written` on are blanks. Trailing blank cells on
// black are left out, but under Vga.
std::size_t FormatTerminalRow(const Cell* cells, int width, int written, RowStyle style, char* out);

// The same as the form of the table writes it, in the frame's style. Rows
// for terminals have no frame: nothing comes before the first or after the
// last.
std::size_t WriteTerminalRow(const ScreenRow& row, const ScreenFrame& frame, FormMemory& memory, char* out);

} // namespace at2ansi
