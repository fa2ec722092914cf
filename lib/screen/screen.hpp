// The PC's text screen, played by the converted text: each byte of text
// takes a cell at the cursor, control characters and the ANSI sequences that
// pass through move the cursor or change the colours, and the colour and
// clear codes act on it directly. The cursor moves within a window of 25
// rows, as on a PC; rows that scroll above it are final and go at once to a
// row writer, so the memory a screen needs is fixed when it is made. Each
// row of the window knows the columns written since it was blank, so that
// a clear or a scroll blanks only those.
#pragma once

#include "../ansi/ansi_reader.hpp"
#include "../conversion/colour_sequence.hpp"

#include <at2ansi/at2ansi.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace at2ansi {

inline constexpr int WindowRows = 25;
inline constexpr int DefaultWidth = 80;

// What a width that no screen has is refused with, in every interface alike.
inline constexpr char WidthRange[] = "the width must be 1 to " AT2ANSI_STRINGIFY(AT2ANSI_WIDEST_SCREEN) " columns";

struct Cell {
    unsigned char Char;     // its code page 437 character
    std::uint8_t Foreground; // 0 to 15
    std::uint8_t Background; // 0 to 7
    bool Blink;

    friend bool operator==(const Cell&, const Cell&) = default;
};

static_assert(sizeof(Cell) == 4);

// What a cell that nothing was written to shows.
inline constexpr Cell BlankCell{' ', 7, 0, false};

// A cell's colours as one word, its character left out, so that the
// writers compare cells in one step.
constexpr std::uint32_t ColourBits(const Cell& cell)
{
    return std::bit_cast<std::uint32_t>(cell) & ~std::bit_cast<std::uint32_t>(Cell{0xFF, 0, 0, false});
}

// Whether two cells show in the same colours.
constexpr bool SameColours(const Cell& a, const Cell& b)
{
    return ColourBits(a) == ColourBits(b);
}

// Writes the cells of the run that starts at `column` and shows in its
// colours, each with `put(cell, out)`, which returns the end of what it
// wrote; returns where the run ends, `width` at most. The cells are
// compared two at a time, as a 64-bit word masked to their colours, and
// the loop has one way out, taken once a run: the lengths of runs cannot be
// foreseen, so each branch on them costs a misprediction. For the same
// reason the first cell of the pair that ends the run is written either
// way, and kept by a choice, not a branch; the room for a row holds it.
template <typename PutCell>
int PutRun(const Cell* cells, int column, int width, char*& out, PutCell put)
{
    constexpr std::uint64_t BothHalves = 0x0000'0001'0000'0001;
    const std::uint64_t mask = ColourBits(Cell{0, 0xFF, 0xFF, true}) * BothHalves;
    const std::uint64_t colours = ColourBits(cells[column]) * BothHalves;
    out = put(cells[column], out);
    int end = column + 1;
    for (; end + 2 <= width; end += 2) {
        std::uint64_t pair;
        std::memcpy(&pair, cells + end, sizeof pair);
        std::uint64_t differ = (pair ^ colours) & mask;
        if (differ != 0) {
            auto first = static_cast<std::uint32_t>(std::endian::native == std::endian::little ? differ : differ >> 32);
            char* after = put(cells[end], out);
            out = first == 0 ? after : out;
            return first == 0 ? end + 1 : end;
        }
        out = put(cells[end], out);
        out = put(cells[end + 1], out);
    }
    if (end < width && SameColours(cells[end], cells[column]))
        out = put(cells[end++], out);
    return end;
}

// Takes each final row, left to right, `width` cells long, of which those
// from `written` on are BlankCell.
struct RowWriter {
    void (*Write)(void* context, const Cell* cells, int width, int written);
    void* Context;
};

// The columns of a row that may hold other cells than BlankCell, Begin up
// to End; none while End is not past Begin. A row erased in the colours of
// a blank holds something even where all its cells are blank.
struct WrittenColumns {
    int Begin = WidestScreen;
    int End = 0;
    bool Erased = false;
};

constexpr bool HasCells(const WrittenColumns& columns)
{
    return columns.End > columns.Begin;
}

// Whether a row holds anything: a cell written or erased since it was blank.
constexpr bool HoldsAnything(const WrittenColumns& columns)
{
    return HasCells(columns) || columns.Erased;
}

inline void MarkWritten(WrittenColumns& columns, int begin, int end)
{
    columns.Begin = std::min(columns.Begin, begin);
    columns.End = std::max(columns.End, end);
}

// The colours as the sequences set them: SGR 1 and 7 act on the colours
// named before and after them. A colour named bright (SGR 90-97 or
// 100-107, or from a terminal's 256 or its RGB) stays so whatever SGR 22
// does; a bright background shows as blinking on its dark form, as a
// code's background digit of 8 to F does.
struct Pen {
    std::uint8_t Foreground = 7; // 0 to 15
    std::uint8_t Background = 0; // 0 to 15
    bool Bold = false;
    bool Blink = false;
    bool Reverse = false;
};

struct Screen {
    int Width = DefaultWidth;
    std::vector<Cell> Window; // WindowRows rows of Width cells, a ring that starts at row Top
    std::array<WrittenColumns, WindowRows> Written; // of each row of the ring, in the same order
    int Top = 0;
    int Row = 0; // the cursor, within the window
    int Column = 0;
    int SavedRow = 0;
    int SavedColumn = 0;
    // Blank rows that have scrolled above the window: written only once a
    // row that holds anything follows them, and dropped at a clear.
    std::uint64_t BlankRowsAbove = 0;
    Pen Colours;
    Cell Current = BlankCell; // the cell that a character takes, but for the character
    AnsiReader Reader; // of the sequences that pass through
    RowWriter Rows{};
};

// A blank screen `width` columns wide, 1 to WidestScreen.
Screen MakeScreen(int width, RowWriter rows);

// Plays what is not known to be a character of text: a control character,
// or a byte within an escape sequence or one that starts it.
void PutOtherByte(Screen& screen, unsigned char byte);

// Moves the cursor to the start of the next row, scrolling the window when
// it is on the last.
void NextRow(Screen& screen);

// Where a row of the window, 0 at its top, lies in the ring. Both lie
// within the window, so one subtraction takes the place of a division.
inline int RingPlace(const Screen& screen, int row)
{
    int place = screen.Top + row;
    return place - (place >= WindowRows ? WindowRows : 0);
}

// The cells of a row of the window.
inline Cell* WindowRowAt(Screen& screen, int row)
{
    return screen.Window.data() + static_cast<std::size_t>(RingPlace(screen, row)) * screen.Width;
}

// Puts a cell at the cursor, which stays where it is.
inline void PutCell(Screen& screen, Cell cell)
{
    int place = RingPlace(screen, screen.Row);
    screen.Window[static_cast<std::size_t>(place) * screen.Width + screen.Column] = cell;
    MarkWritten(screen.Written[place], screen.Column, screen.Column + 1);
}

// Puts a character at the cursor, in the current colours. One written in
// the last column moves the cursor at once to the start of the next row.
inline void PutCharacter(Screen& screen, unsigned char byte)
{
    Cell cell = screen.Current;
    cell.Char = byte;
    PutCell(screen, cell);
    if (++screen.Column == screen.Width)
        NextRow(screen);
}

// Plays one byte of text: a character, a control character, or a byte of an
// escape sequence.
inline void PutByte(Screen& screen, unsigned char byte)
{
    if (!BetweenSequences(screen.Reader) || IsControlByte(byte)) {
        PutOtherByte(screen, byte);
        return;
    }
    PutCharacter(screen, byte);
}

// Plays the characters at the start of `text` up to the first control
// character, 127 or `stop`, as PutByte would; returns how many it played.
// Long runs of text go this way, a row at a time.
std::size_t PutCharacters(Screen& screen, const char* text, std::size_t size, char stop);

// The colours of a colour code, after the blink fold.
void SetColours(Screen& screen, ColourCode code);

// Clears the screen, its cursor home. The rows shown so far, up to the last
// that holds anything, are written first, so that the next screen starts
// below them; blank rows after that are dropped.
void ClearScreen(Screen& screen);

// Ends a text: clears the screen, and leaves it as it was made, ready for
// the next, without taking memory.
void FinishScreen(Screen& screen);

} // namespace at2ansi
