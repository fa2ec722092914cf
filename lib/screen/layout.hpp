// Lays a text out on the PC's screen and writes it row by row, for
// terminals or as a web page: the colour and clear codes act on the screen,
// every other byte is played on it as the converted text would be.
#pragma once

#include "../conversion/code_page.hpp"
#include "forms.hpp"
#include "screen.hpp"

#include <at2ansi/at2ansi.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace at2ansi {

struct InputStream;
struct OutputStream;

struct LayoutChoices {
    FormName Form = FormName::TerminalRows;
    int Width = DefaultWidth; // 1 to WidestScreen
    RowStyle Style;           // of terminal rows; a page takes its Ice alone
};

// What a text laid out in pieces keeps between them. Its memory is taken
// when it is made, and no more.
struct Layout {
    FormName Form = FormName::TerminalRows;
    ScreenFrame Frame;
    FormMemory Memory;
    Screen PcScreen;
    std::vector<char> RowText;      // room for the longest row, made here where the output's block is smaller
    OutputStream* Output = nullptr; // where the rows go during a call
    Cp437Decoder Utf8Input;         // of ANSI text in UTF-8, for at-sign text under -u
    void (*Warn)(void* context, const char* message) = nullptr; // told what a text's form fell short in
    void* WarnContext = nullptr;
    bool Started = false;           // the form's start has been written
    std::uint64_t RowsWritten = 0;  // by the screen, since the layout was made
};

// What options that ask for both a page and an image are refused with.
inline constexpr char OneScreenForm[] = "a screen is written as a page (Html) or as an image (Svg), not both";

// What RowsOnly is refused with where it has no screen's rows to count, or
// would drop what is asked for.
inline constexpr char RowsOnlyScreen[] =
    "RowsOnly counts the rows of a screen laid out by Html, Svg or Width, and writes nothing: not with Reverse or AppendSauce";

// Whether the options ask RowsOnly to count what it cannot.
constexpr bool RowsOnlyRefused(const Options& options)
{
    return options.RowsOnly && (options.Reverse || options.AppendSauce || !(options.Html || options.Svg || options.Width > 0));
}

// The layout they ask for.
LayoutChoices ChoicesOf(const Options& options);

// The layout the options ask for, titled as they say.
Layout MakeLayout(const Options& options);

// Copies where a text has got to on the screen, reusing the memory of `to`,
// which was made with the same options.
void CopyLayout(Layout& to, const Layout& from);

// A text that comes in pieces is laid out on one of these and each piece on
// a copy in the other, so that a sink that throws leaves the first as it was.
struct LayoutPair {
    Layout First;
    Layout Second;
};

// The pair the options ask for, or null where they lay nothing out.
std::unique_ptr<LayoutPair> MakeLayoutPair(const Options& options);

// Titles the pages that the pair makes from the next text on.
void TitleLayouts(LayoutPair& pair, std::string_view title);

// Plays the input on the screen until its end test is true, handing what
// has been written to `output` on before a read that may wait.
void PlayStream(InputStream& input, OutputStream& output, Screen& screen);

// Plays ANSI text, its at-signs characters, until its end or a Ctrl-Z,
// which ends a DOS file; in UTF-8 where `utf8` is given, read back into code
// page 437 first.
void PlayAnsiStream(InputStream& input, OutputStream& output, Screen& screen, Cp437Decoder* utf8 = nullptr);

// Lays the input out until its end test is true. Rows that become final go
// to `output` at once.
void LayOutStream(InputStream& input, OutputStream& output, Layout& layout);

// The rows that laying the input out `width` columns wide writes, played
// until its end test is true on a screen that writes none: for a form whose
// start must know them.
std::uint64_t CountRows(InputStream& input, int width);

// Writes the screen's last rows, and the form's end. The layout is then
// ready for a new text.
void EndLayout(OutputStream& output, Layout& layout);

} // namespace at2ansi
