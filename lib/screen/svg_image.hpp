// A laid-out screen as an SVG image, for places that show images but not
// pages: each cell 8 by 16 user units, each row's backgrounds as rectangles
// and its text as real text in the colours of the PC's VGA palette, with
// nothing that runs or fetches. Every byte of the screen reaches the image
// as text, never as markup.
#pragma once

#include "form.hpp"
#include "screen.hpp"

#include <cstddef>
#include <cstdint>

namespace at2ansi {

struct OutputStream;

// A cell's size in the image's user units.
inline constexpr int SvgCellWidth = 8;
inline constexpr int SvgCellHeight = 16;

// The most a row of `width` cells may take: each cell a rectangle and a
// run of text of its own, at the largest coordinates a row can have.
constexpr std::size_t SvgRowRoom(int width)
{
    return static_cast<std::size_t>(width) * 192 + 128;
}

// Writes row `number` (0 the first) of a screen at `out`, which has
// SvgRowRoom of the screen's width; returns its length. Only the cells
// before `written` are given: those after them are blanks, which draw
// nothing. Under `ice`, blinking cells show on the bright form of their
// background instead of blinking.
std::size_t FormatSvgRow(const Cell* cells, int written, std::uint64_t number, bool ice, char* out);

// The image as a form of the table. Its start tag holds the image's size,
// and so the frame's Rows: where those are known before the first row, each
// row is written as it comes. Where they are not (Rows is 0), the rows are
// held in the form's memory, and the start, the rows and the end are all
// written at the end. Its title is the frame's, and the frame's author and
// font are the data-author and data-font attributes of the image.
std::size_t SvgStartRoom(const ScreenFrame& frame);
std::size_t SvgEndRoom(const ScreenFrame& frame);
void PrepareSvg(const ScreenFrame& frame, FormMemory& memory);
void WriteSvgStart(OutputStream& output, const ScreenFrame& frame);
std::size_t WriteSvgRow(const ScreenRow& row, const ScreenFrame& frame, FormMemory& memory, char* out);
void WriteSvgEnd(OutputStream& output, const ScreenFrame& frame, FormMemory& memory);

} // namespace at2ansi
