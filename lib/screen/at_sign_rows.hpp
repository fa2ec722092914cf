// A laid-out screen written back as at-sign text, row by row: each row's
// cells up to its last that shows anything, ended by CR LF unless it fills
// every column, which wraps by itself; no cursor moves and no clears, so
// that the conversion plays the same screen at the same width.
#pragma once

#include "../conversion/at_sign_writer.hpp"
#include "screen.hpp"

#include <cstddef>

namespace at2ansi {

// How many of a row's cells to write: trailing blanks on black show as the
// screen's own.
int AtSignShownWidth(const Cell* cells, int written);

// Writes a row at `out`, which has AtSignRowRoom(width) bytes; returns its
// length. The cells from `written` on are blanks.
std::size_t FormatAtSignRow(const Cell* cells, int width, int written, AtSignWriter& writer, char* out);

} // namespace at2ansi
