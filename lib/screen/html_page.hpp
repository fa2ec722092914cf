// A laid-out screen as a web page: complete, self-contained HTML5 in UTF-8,
// with no script and nothing to fetch, its rows real text in a monospace
// grid, in the colours of the PC's VGA palette. Every byte of the screen
// reaches the page as text, never as markup.
#pragma once

#include "screen.hpp"

#include <cstddef>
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

// What a page says of its screen beside the title, made by PageTitle; empty
// for none: its author, as <meta name="author">, and its font, as the
// data-font attribute of the screen's <pre>.
struct PageCredits {
    std::string Author;
    std::string Font;
};

// Everything before the first row, with `title`, made by PageTitle, as the
// page's title.
void WritePageStart(OutputStream& output, std::string_view title, const PageCredits& credits = {});

// What WritePageStart writes with this title and these credits, and what
// WritePageEnd writes: the page's frame, which the rows come within.
std::size_t PageStartRoom(std::string_view title, const PageCredits& credits);
std::size_t PageEndRoom();

// The most a row of `width` cells may take.
constexpr std::size_t HtmlRowRoom(int width)
{
    return static_cast<std::size_t>(width) * 40 + 16;
}

// Writes a row of the page at `out`, which has HtmlRowRoom(width) bytes;
// returns its length. Under `ice`, blinking cells show on the bright form of
// their background instead of blinking.
std::size_t FormatHtmlRow(const Cell* cells, int width, bool ice, char* out);

// A cell as the page shows it: a full block on a background of its own
// colour, unless it blinks there. Its blink and background are left for
// ShownWithIce.
Cell PageCellShown(Cell cell, bool ice);

// Everything after the last row.
void WritePageEnd(OutputStream& output);

} // namespace at2ansi
