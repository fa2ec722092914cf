#include "at_sign_rows.hpp"

#include "../streams/output_stream.hpp"

#include <array>

namespace at2ansi {

namespace {

// How many of a row's cells to write: trailing blanks on black show as the
// screen's own.
int ShownWidth(const Cell* cells, int written)
{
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
    std::array<char, AtSignEndRoom> end;
    WriteOutput(output, end.data(), FinishAtSignText(memory.Writer, end.data()));
}

const char* RawAnsiWarning(const AtSignWriter& writer)
{
    return writer.RawSequences == 0 ? nullptr
                                    : "the screen holds at-signs that read as codes where no plain at-sign text "
                                      "shows them: raw ANSI colours break their reads";
}

const char* BlankedCtrlZWarning(const AtSignWriter& writer)
{
    return writer.BlankedCtrlZ == 0 ? nullptr
                                    : "the screen shows the Ctrl-Z glyph where at-sign text cannot: written as a blank";
}

} // namespace at2ansi
