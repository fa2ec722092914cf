// What an output form of a laid-out screen is: how it writes its start,
// each final row and its end, and the most each of them takes, so that
// the layout and the C interface's bound treat every form alike. The forms
// themselves stand in the table of forms.hpp.
#pragma once

#include "../conversion/at_sign_writer.hpp"
#include "screen.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace at2ansi {

struct OutputStream;

// How the cells are written, where a form has a choice.
struct RowStyle {
    bool Utf8 = false; // characters in UTF-8, with the PC's glyphs for the control characters
    bool Vga = false;  // colours in 24-bit from the VGA palette, light grey on black named too, every cell written
    bool Ice = false;  // blinking cells shown on the bright form of their background
};

// What a screen's record says of it beside its title, as markup (see
// PageTitle); empty for none.
struct PageCredits {
    std::string Author;
    std::string Font;
};

// What a form is told of the screen it writes, before its first row.
struct ScreenFrame {
    int Width = DefaultWidth;
    std::uint64_t Rows = 0; // the rows the screen will hold, where known before the first; 0 where not
    std::string Title;      // as markup
    PageCredits Credits;
    RowStyle Style;
};

// A final row: Width cells, those from Written on BlankCell, Number rows
// after the screen's first.
struct ScreenRow {
    const Cell* Cells;
    int Width;
    int Written;
    std::uint64_t Number;
};

// What a form keeps for itself, made once by its Prepare and carried from
// row to row.
struct FormMemory {
    std::vector<char> BlankRow; // a page's row of blanks, whose end stands for the blank cells at a row's end
    AtSignWriter Writer;        // at-sign text's way through the cells it still weighs
    std::uint64_t RowsMade = 0;  // rows of this text so far
    // The text of the rows that a form holds until its end, where it must
    // know them all before its start: shared by a layout and its copy, each
    // of which owns its first HeldLength bytes, so that copying a layout
    // copies none of them.
    std::shared_ptr<std::string> Held;
    std::size_t HeldLength = 0;
};

// Copies where a form has got to, reusing the memory of `to`: what was made
// once is the same in both, and the at-sign writer's window is copied only
// as far as it is in use.
inline void CopyFormMemory(FormMemory& to, const FormMemory& from)
{
    to.BlankRow = from.BlankRow;
    CopyAtSignWriter(to.Writer, from.Writer);
    to.RowsMade = from.RowsMade;
    to.Held = from.Held;
    to.HeldLength = from.HeldLength;
}

struct Form {
    std::size_t (*RowRoom)(int width);                  // the most one row of `width` cells takes
    std::size_t (*StartRoom)(const ScreenFrame& frame); // what WriteStart writes
    std::size_t (*EndRoom)(const ScreenFrame& frame);   // the most WriteEnd writes
    void (*Prepare)(const ScreenFrame& frame, FormMemory& memory);
    void (*WriteStart)(OutputStream& output, const ScreenFrame& frame);
    // Writes the row at `out`, which has RowRoom(row.Width) bytes; returns its length.
    std::size_t (*WriteRow)(const ScreenRow& row, const ScreenFrame& frame, FormMemory& memory, char* out);
    void (*WriteEnd)(OutputStream& output, const ScreenFrame& frame, FormMemory& memory);
    // Whether its start names the rows the screen will hold: a caller that
    // can read its text twice counts them first, with CountRows, and tells
    // them to the frame before the first piece; the form holds its rows
    // until its end otherwise.
    bool StartNamesRows = false;
};

// For a form with nothing before its first row or after its last, or
// nothing of its own to keep.
constexpr std::size_t NoFrameRoom(const ScreenFrame&)
{
    return 0;
}

inline void PrepareNothing(const ScreenFrame&, FormMemory&) {}
inline void WriteNoStart(OutputStream&, const ScreenFrame&) {}
inline void WriteNoEnd(OutputStream&, const ScreenFrame&, FormMemory&) {}

// Rows that are counted and never written, such as those an image counts
// before its start tag, which holds its height.
constexpr std::size_t NoRowRoom(int)
{
    return 0;
}
inline std::size_t WriteNoRow(const ScreenRow&, const ScreenFrame&, FormMemory&, char*)
{
    return 0;
}

} // namespace at2ansi
