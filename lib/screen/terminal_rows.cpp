#include "terminal_rows.hpp"

#include "glyphs.hpp"

#include <array>
#include <bit>
#include <cstring>

namespace at2ansi {

namespace {

// How many cells of the row to write: trailing blanks on black are left
// out, to the terminal's own background, but under --vga, which names
// black too, so that the screen is one solid rectangle on a light theme as
// on a dark one. A cell is blank when its character and its background
// (and under --ice its blink) are those of a blank: one masked compare of
// its word.
int ShownWidth(const Cell* cells, int width, int written, RowStyle style)
{
    if (style.Vga)
        return width;
    width = written;
    const std::uint32_t mask = std::bit_cast<std::uint32_t>(Cell{0xFF, 0, 0xFF, style.Ice});
    const std::uint32_t blank = std::bit_cast<std::uint32_t>(Cell{' ', 0, 0, false});
    while (width > 0 && (std::bit_cast<std::uint32_t>(cells[width - 1]) & mask) == blank)
        --width;
    return width;
}

// The SGR sequence that shows a cell's colours, made afresh from a reset.
void AppendColours(const Cell& cell, RowStyle style, SequenceText& sequence)
{
    if (style.Vga) {
        AppendVgaColours(cell.Foreground, cell.Background, cell.Blink, style.Ice, sequence);
        return;
    }
    ShownColours shown = ShownWithIce(cell.Background, cell.Blink, style.Ice);
    StartForegroundCode(sequence, static_cast<std::int16_t>(cell.Foreground + (shown.Blink ? BlinkOffset : 0)));
    sequence.Append(colour_tables::Background[shown.Background].View());
}

// Each cell's colours as a sequence, with room to be copied whole and its
// length in the last byte; the longest, of --vga, takes 40.
struct ColourText {
    char Chars[47];
    std::uint8_t Length;
};

// The sequences of every foreground, background and blink for one style,
// made once, so that a run's colours are one look-up and one copy rather
// than branches on colours, which cannot be foreseen.
using ColourTable = std::array<ColourText, 16 * 8 * 2>;

constexpr std::size_t ColourIndex(const Cell& cell)
{
    return static_cast<std::size_t>(cell.Foreground | cell.Background << 4 | (cell.Blink ? 128 : 0));
}

ColourTable MakeColourTable(RowStyle style)
{
    ColourTable table{};
    for (std::uint8_t foreground = 0; foreground < 16; ++foreground)
        for (std::uint8_t background = 0; background < 8; ++background)
            for (bool blink : {false, true}) {
                Cell cell{' ', foreground, background, blink};
                SequenceText sequence;
                AppendColours(cell, style, sequence);
                ColourText& text = table[ColourIndex(cell)];
                static_assert(sizeof text.Chars >= 40);
                std::memcpy(text.Chars, sequence.Chars, sequence.Length);
                text.Length = static_cast<std::uint8_t>(sequence.Length);
            }
    return table;
}

// The table of a style, made when it is first asked for.
const ColourTable& ColourTableOf(RowStyle style)
{
    if (style.Vga) {
        static const ColourTable vga = MakeColourTable({false, true, false}), vgaIce = MakeColourTable({false, true, true});
        return style.Ice ? vgaIce : vga;
    }
    static const ColourTable plain = MakeColourTable({}), ice = MakeColourTable({false, false, true});
    return style.Ice ? ice : plain;
}

char* PutColours(const ColourTable& table, const Cell& cell, char* out)
{
    const ColourText& text = table[ColourIndex(cell)];
    std::memcpy(out, &text, sizeof text);
    return out + text.Length;
}

} // namespace

std::size_t FormatTerminalRow(const Cell* cells, int width, int written, RowStyle style, char* out)
{
    width = ShownWidth(cells, width, written, style);
    const GlyphTable& glyphs = Utf8Glyphs();
    const ColourTable& colours = ColourTableOf(style);
    char* const start = out;
    // After the reset that ended the row before, a row starts in the
    // terminal's own colours, which stand for light grey on black but under --vga.
    Cell shown = BlankCell;
    bool named = false;
    for (int column = 0; column < width;) {
        const Cell& first = cells[column];
        if (!SameColours(first, shown) || (style.Vga && !named)) {
            out = PutColours(colours, first, out);
            shown = first;
            named = true;
        }
        if (style.Utf8) {
            column = PutRun(cells, column, width, out,
                            [&glyphs](const Cell& cell, char* at) { return PutGlyph(glyphs[cell.Char], at); });
        } else {
            column = PutRun(cells, column, width, out, [](const Cell& cell, char* at) {
                *at = static_cast<char>(cell.Char);
                return at + 1;
            });
        }
    }
    if (named) {
        std::memcpy(out, "\x1b[0m", 4);
        out += 4;
    }
    std::memcpy(out, "\r\n", 2);
    return static_cast<std::size_t>(out + 2 - start);
}

std::size_t WriteTerminalRow(const ScreenRow& row, const ScreenFrame& frame, FormMemory&, char* out)
{
    return FormatTerminalRow(row.Cells, row.Width, row.Written, frame.Style, out);
}

} // namespace at2ansi
