// A laid-out screen as a web page: complete, self-contained HTML5 in UTF-8,
// with no script and nothing to fetch, its rows real text in a monospace
// grid, in the colours of the PC's VGA palette. Every byte of the screen
// reaches the page as text, never as markup.
#pragma once

#include "form.hpp"
#include "screen.hpp"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace at2ansi {

struct OutputStream;

// A name as the page's title, or as an attribute's value: markup
// characters and quotes as references; control characters (C0, DEL, C1),
// non-characters and bytes that are not UTF-8 as U+FFFD.
std::string PageTitle(std::string_view name);

// The title of a page that its caller names nothing but blanks.
inline constexpr std::string_view DefaultPageTitle = "screen";

// Whether a title is blank, empty or white space alone, which a page's
// title may not be.
bool IsBlankTitle(std::string_view title);

// A page's title as its markup: PageTitle of `name`, or of the default
// title where `name` is blank.
std::string PageTitleOf(std::string_view name);

// The most a row of `width` cells may take.
constexpr std::size_t HtmlRowRoom(int width)
{
    return static_cast<std::size_t>(width) * 40 + 16;
}

// Code page 437's full block, which covers its whole cell. The page's rule
// for it, which the image shares, follows.
inline constexpr unsigned char FullBlock = 0xDB;

constexpr std::uint32_t BitsOf(Cell cell)
{
    return std::bit_cast<std::uint32_t>(cell);
}

// The bits of a cell that say whether it shows as solid colour: its
// character, and its blink unless a blink shows as a bright background.
constexpr std::uint32_t SolidTest(bool ice)
{
    return BitsOf({0xFF, 0, 0, !ice});
}

// A cell as the page shows it, as the word of its bits. A full block hides
// its background, so it shows on a background of its foreground: the
// glyphs of a run of blocks, which meet at fractions of a pixel, then leave
// no seam between them nor above and below. A block that blinks keeps its
// background to blink on. The word is made without a branch, so that the
// compiler makes a row's cells several at a time.
constexpr std::uint32_t ShownBits(std::uint32_t bits, std::uint32_t solidTest)
{
    const std::uint32_t solid = 0u - ((bits & solidTest) == BitsOf({FullBlock, 0, 0, false}));
    const std::uint32_t foregroundAsBackground =
        (std::endian::native == std::endian::little ? bits << 8 : bits >> 8) & BitsOf({0, 0, 0xFF, false});
    // What turns the background into the foreground and the blink, a
    // bool's one bit, off.
    const std::uint32_t change = (bits ^ foregroundAsBackground) & BitsOf({0, 0, 0xFF, true});
    return bits ^ (change & solid);
}

// Writes a row of the page at `out`, which has HtmlRowRoom(width) bytes;
// returns its length. Under `ice`, blinking cells show on the bright form of
// their background instead of blinking.
std::size_t FormatHtmlRow(const Cell* cells, int width, bool ice, char* out);

// The page as a form of the table. Its start is everything before the first
// row, with the frame's title as the page's, its author as
// <meta name="author"> and its font as the data-font attribute of the
// screen's <pre>; its end everything after the last row. A row is made as
// FormatHtmlRow makes it, but for its blank cells: the page's row of blanks,
// made by PreparePage, is copied for those at its end and for long
// stretches between.
std::size_t PageStartRoom(const ScreenFrame& frame);
std::size_t PageEndRoom(const ScreenFrame& frame);
void PreparePage(const ScreenFrame& frame, FormMemory& memory);
void WritePageStart(OutputStream& output, const ScreenFrame& frame);
std::size_t WritePageRow(const ScreenRow& row, const ScreenFrame& frame, FormMemory& memory, char* out);
void WritePageEnd(OutputStream& output, const ScreenFrame& frame, FormMemory& memory);

} // namespace at2ansi
