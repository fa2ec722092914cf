// A laid-out screen written back as at-sign text, row by row: each row's
// cells up to its last that shows anything, ended by CR LF unless it fills
// every column, which wraps by itself (the writer may write a few trailing
// blanks out instead, where only that spares raw ANSI); no cursor moves
// and no clears, so that the conversion plays the same screen at the same
// width.
#pragma once

#include "../conversion/at_sign_writer.hpp"
#include "../conversion/code_page.hpp"
#include "form.hpp"
#include "screen.hpp"

#include <cstddef>

namespace at2ansi {

// Writes a row at `out`, which has AtSignRowRoom(width) bytes; returns its
// length. The cells from `written` on are blanks.
std::size_t FormatAtSignRow(const Cell* cells, int width, int written, AtSignWriter& writer, char* out);

// The form's functions, for its row of the table.
constexpr std::size_t AtSignTextEndRoom(const ScreenFrame&)
{
    return AtSignEndRoom;
}

void PrepareAtSignText(const ScreenFrame& frame, FormMemory& memory);
std::size_t WriteAtSignTextRow(const ScreenRow& row, const ScreenFrame& frame, FormMemory& memory, char* out);
void WriteAtSignTextEnd(OutputStream& output, const ScreenFrame& frame, FormMemory& memory);

// What a text so written could not be given as asked, where its writer or
// its reading back from UTF-8 had to make do: each message once, in a line
// with no line break, to `warn`; the counts then start afresh.
void TellWhatFellShort(AtSignWriter& writer, Cp437Decoder& utf8, void (*warn)(void*, const char*), void* context);

} // namespace at2ansi
