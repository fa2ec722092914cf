/*
 * Writes the rows of a laid-out screen through one at-sign writer and reports what could not be
 * written as asked. The writer is made by PrepareAtSignText, carried from row to row in the form's
 * memory and closed by WriteAtSignTextEnd, so rows must come in order and the end last.
 */
#include "at_sign_rows.hpp"

#include "../streams/output_stream.hpp"

#include <array>
#include <cstdio>

namespace at2ansi {

namespace {

// How many of a row's cells to write: trailing blanks on black show as the
// screen's own.
int ShownWidth(const Cell* cells, int written)
{
    // The foreground does not matter, as a space shows none of it. A blank that blinks or has a
    // coloured background stops the cut: text to column 10 and a blue blank at 20 leave 20 cells.
    while (written > 0 && cells[written - 1].Char == ' ' && cells[written - 1].Background == 0 &&
           !cells[written - 1].Blink)
        --written;
    return written;
}

} // namespace

std::size_t FormatAtSignRow(const Cell* cells, int width, int written, AtSignWriter& writer, char* out)
{
    const int shown = ShownWidth(cells, written);
    return WriteAtSignRow(writer, cells, shown, width, out);
}

void PrepareAtSignText(const ScreenFrame&, FormMemory& memory)
{
    memory.Writer = MakeAtSignWriter();
}

std::size_t WriteAtSignTextRow(const ScreenRow& row, const ScreenFrame&, FormMemory& memory, char* out)
{
    return FormatAtSignRow(row.Cells, row.Width, row.Written, memory.Writer, out);
}

void WriteAtSignTextEnd(OutputStream& output, const ScreenFrame&, FormMemory& memory)
{
    // The same bound that AtSignTextEndRoom gives for the end.
    std::array<char, AtSignEndRoom> end;
    WriteOutput(output, end.data(), FinishAtSignText(memory.Writer, end.data()));
}

void TellWhatFellShort(AtSignWriter& writer, Cp437Decoder& utf8, void (*warn)(void*, const char*), void* context)
{
    if (warn != nullptr && utf8.FirstUnmapped) {
        const Cp437Decoder::Unmapped& unmapped = *utf8.FirstUnmapped;
        char message[160];
        std::snprintf(message, sizeof message,
                      "U+%04X at line %llu, column %llu has no code page 437 form: written as '?', as is any other",
                      static_cast<unsigned>(unmapped.Character), static_cast<unsigned long long>(unmapped.Line),
                      static_cast<unsigned long long>(unmapped.Column));
        warn(context, message);
    }
    if (warn != nullptr && writer.RawSequences > 0)
        warn(context, "the screen holds at-signs that read as codes where no plain at-sign text shows them: raw "
                      "ANSI colours break their reads");
    if (warn != nullptr && writer.BlankedCtrlZ > 0)
        warn(context, "the screen shows the Ctrl-Z glyph where at-sign text cannot: written as a blank");
    // Cleared even when `warn` is null, so that the next text does not report the shortfalls of
    // this one.
    utf8 = Cp437Decoder{};
    writer.RawSequences = 0;
    writer.BlankedCtrlZ = 0;
}

} // namespace at2ansi
