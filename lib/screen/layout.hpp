// Lays a text out on the PC's screen and writes it row by row, for
// terminals or as a web page: the colour and clear codes act on the screen,
// every other byte is played on it as the converted text would be.
#pragma once

#include "screen.hpp"
#include "terminal_rows.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace at2ansi {

struct InputStream;
struct OutputStream;

enum class LayoutForm : std::uint8_t { TerminalRows, HtmlPage };

struct LayoutChoices {
    LayoutForm Form = LayoutForm::TerminalRows;
    int Width = DefaultWidth; // 1 to WidestScreen
    RowStyle Style;           // of terminal rows; a page takes its Ice alone
};

// What a text laid out in pieces keeps between them. Its memory is taken
// when it is made, and no more.
struct Layout {
    LayoutChoices Choices;
    std::string Title;          // of a page
    Screen Shown;
    std::vector<char> RowText;  // one row, made before it is written
    OutputStream* Output = nullptr; // where the rows go during a call
    bool Started = false;           // a page's start has been written
};

Layout MakeLayout(const LayoutChoices& choices, std::string_view title);

// Plays the input on the screen until its end test is true, handing what
// has been written to `output` on before a read that may wait.
void PlayStream(InputStream& input, OutputStream& output, Screen& screen);

// Lays the input out until its end test is true. Rows that become final go
// to `output` at once.
void LayOutStream(InputStream& input, OutputStream& output, Layout& layout);

// Writes the screen's last rows, and for a page its end. The layout is then
// ready for a new text.
void EndLayout(OutputStream& output, Layout& layout);

} // namespace at2ansi
