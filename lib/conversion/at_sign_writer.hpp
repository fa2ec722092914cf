// Writes a played screen back as at-sign text: rows of cells in, text out
// that the conversion turns into the same cells. The format has no escape,
// so an at-sign followed by what reads as a code, or a colour change within
// a code's read, has no plain form; the writer finds plain text wherever
// some plain text gives the cells, and elsewhere breaks the read with the
// least raw ANSI, which the conversion passes through untouched. The choice
// is a search over a short window of cells: the colours set, the read in
// progress and the column, for the text with the least raw ANSI, then the
// fewest colour codes, then the fewest bytes.
#pragma once

#include "cell.hpp"
#include "format.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace at2ansi {

// The most cells the search weighs at once: where the ways have not met by
// then, the best so far is written.
inline constexpr int SearchWindow = 64;
// The most ways it keeps through one cell.
inline constexpr int MostWays = 24;

// The colours the converter has set, as the writer knows them. A blank's
// foreground does not show, so a code set for a blank leaves it open until
// the next cell that shows one.
struct WriterPen {
    static constexpr std::uint8_t Open = 16;    // foreground not chosen yet
    static constexpr std::uint8_t Unknown = 17; // nothing set yet: the text's first cell names its colours
    std::uint8_t Foreground = Unknown;
    std::uint8_t Background = 0;
    bool Blink = false;
};

// One way through the window: where it stands after a cell, what it cost,
// the way it came from and what it wrote for the cell.
struct WriterWay {
    std::uint32_t Key;   // the pen and the read in progress
    std::uint64_t Cost;  // raw ANSI, then colour codes, then bytes
    std::uint8_t From;   // the way it continues, in the cell before
    std::uint8_t Writes; // WriterStep's flags
};

// A cell of the screen, or the line break that ends a row short of full,
// standing for its trailing blanks.
struct WriterSlot {
    Cell Shown;
    bool LineBreak;
    std::uint16_t Blanks; // of a line break
};

struct WriterStep {
    WriterSlot Slot;
    std::uint8_t Count;
    WriterWay Ways[MostWays];
};

struct AtSignWriter {
    WriterPen Pen;                  // outside the search
    std::vector<WriterStep> Steps;  // the window, taken once; Steps[0] holds the start
    int Weighed = 0;                // cells in the window; 0 outside a search
    char* OpenDigit = nullptr;      // where the foreground of a code set for a blank goes, while open
    std::uint64_t RawSequences = 0; // written in this text
    std::uint64_t BlankedCtrlZ = 0; // cells of the Ctrl-Z glyph written as blanks
};

AtSignWriter MakeAtSignWriter();

// Copies where a text has got to, the window's ways in use alone, reusing
// the memory of `to`.
void CopyAtSignWriter(AtSignWriter& to, const AtSignWriter& from);

// The longest raw colours: those the conversion writes for a code.
inline constexpr std::size_t LongestRawColours = LongestSequence(Options{});
// The most one cell may take: a dropped at-sign, raw colours and the cell;
// a line break takes two, or its blanks where those serve a read, four at most.
inline constexpr std::size_t MostPerSlot = 1 + LongestRawColours + 1;

// The most WriteAtSignRow writes for a row of `width` cells: the cells the
// window held before it, and its own.
constexpr std::size_t AtSignRowRoom(int width)
{
    return (static_cast<std::size_t>(SearchWindow) + static_cast<std::size_t>(width) + 1) * MostPerSlot;
}

// The most FinishAtSignText writes: the window, and the carriage returns
// that end a read.
inline constexpr std::size_t AtSignEndRoom = static_cast<std::size_t>(SearchWindow) * MostPerSlot + LongestCode;

// Writes the first `shown` cells of a row `width` cells long, and a line
// break when they are fewer, at `out`; returns how many bytes. Cells still
// weighed are written by a later call.
std::size_t WriteAtSignRow(AtSignWriter& writer, const Cell* cells, int shown, int width, char* out);

// Writes what the window still holds and ends any read with carriage
// returns, which show nothing; the writer is then ready for a new text.
std::size_t FinishAtSignText(AtSignWriter& writer, char* out);

} // namespace at2ansi
