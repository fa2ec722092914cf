#include "at_sign_rows.hpp"

namespace at2ansi {

int AtSignShownWidth(const Cell* cells, int written)
{
    while (written > 0 && cells[written - 1].Char == ' ' && cells[written - 1].Background == 0 &&
           !cells[written - 1].Blink)
        --written;
    return written;
}

std::size_t FormatAtSignRow(const Cell* cells, int width, int written, AtSignWriter& writer, char* out)
{
    const int shown = AtSignShownWidth(cells, written);
    return WriteAtSignRow(writer, cells, shown, shown < width, out);
}

} // namespace at2ansi
