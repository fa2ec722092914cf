// A laid-out screen as an SVG image, for places that show images but not
// pages: each cell 8 by 16 user units, each row's backgrounds as rectangles
// and its text as real text in the colours of the PC's VGA palette, with
// nothing that runs or fetches. Every byte of the screen reaches the image
// as text, never as markup.
#pragma once

#include "html_page.hpp"
#include "screen.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace at2ansi {

struct OutputStream;

// A cell's size in the image's user units.
inline constexpr int SvgCellWidth = 8;
inline constexpr int SvgCellHeight = 16;

// What an image says of its screen before the first row: its size, which
// the start tag must hold, and its title and credits, made by PageTitle.
struct SvgFrame {
    int Width = DefaultWidth; // cells a row
    std::uint64_t Rows = 0;   // rows the image holds
    std::string_view Title;
    const PageCredits* Credits = nullptr;
};

// Everything before the first row, and what it takes.
void WriteSvgStart(OutputStream& output, const SvgFrame& frame);
std::size_t SvgStartRoom(const SvgFrame& frame);

// Everything after the last row, and what it takes.
void WriteSvgEnd(OutputStream& output);
std::size_t SvgEndRoom();

// The most a row of `width` cells may take: each cell a rectangle and a
// run of text of its own, at the largest coordinates a row can have.
constexpr std::size_t SvgRowRoom(int width)
{
    return static_cast<std::size_t>(width) * 152 + 128;
}

// Writes row `number` (0 the first) of a screen at `out`, which has
// SvgRowRoom of the screen's width; returns its length. Only the cells
// before `written` are given: those after them are blanks, which draw
// nothing. Under `ice`, blinking cells show on the bright form of their
// background instead of blinking.
std::size_t FormatSvgRow(const Cell* cells, int written, std::uint64_t number, bool ice, char* out);

} // namespace at2ansi
