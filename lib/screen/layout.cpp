#include "layout.hpp"

#include "../conversion/code_recogniser.hpp"
#include "../conversion/text_end.hpp"
#include "../streams/input_stream.hpp"
#include "../streams/output_stream.hpp"
#include "html_page.hpp"

#include <algorithm>

namespace at2ansi {

namespace {

void WriteRow(void* context, const Cell* cells, int width)
{
    auto& layout = *static_cast<Layout*>(context);
    const LayoutChoices& choices = layout.Choices;
    char* text = layout.RowText.data();
    std::size_t length = choices.Form == LayoutForm::HtmlPage
                             ? FormatHtmlRow(cells, width, choices.Style.Ice, text)
                             : FormatTerminalRow(cells, width, choices.Style, text);
    WriteOutput(*layout.Output, text, length);
    ++layout.RowsWritten;
}

// Points the screen's rows at this call's output, and starts a page.
void Attach(Layout& layout, OutputStream& output)
{
    layout.Output = &output;
    layout.Shown.Rows = {WriteRow, &layout};
    if (!layout.Started && layout.Choices.Form == LayoutForm::HtmlPage)
        WritePageStart(output, layout.Title, layout.Credits);
    layout.Started = true;
}

// A code's characters: colours and clears act on the screen, and any other
// passes as text, but for the at-sign that closed it where it is dropped.
void LayOutCode(InputStream& input, Screen& screen)
{
    CodeChars code = ReadCodeChars(input);
    Recognised recognised = RecogniseCode(code.Chars);
    if (recognised.Kind == CodeKind::Colour) {
        SetColours(screen, recognised.Colours);
    } else if (recognised.Kind == CodeKind::ClearScreen) {
        ClearScreen(screen);
    } else {
        std::size_t count = std::min(PassedThrough(recognised.Kind), code.ReadCount);
        for (std::size_t at = 0; at < count; ++at)
            PutByte(screen, static_cast<unsigned char>(code.Chars[at]));
    }
}

// Plays the block's characters up to the next at-sign or Ctrl-Z.
void LayOutRun(InputStream& input, Screen& screen)
{
    std::string_view unread = UnreadInput(input);
    std::size_t at = 0;
    for (; at < unread.size(); ++at) {
        char c = unread[at];
        if (c == AtSign || c == CtrlZ)
            break;
        PutByte(screen, static_cast<unsigned char>(c));
    }
    ConsumeInput(input, at);
}

} // namespace

Layout MakeLayout(const LayoutChoices& choices, std::string_view title)
{
    Layout layout;
    layout.Choices = choices;
    layout.Title = PageTitle(title);
    layout.Shown = MakeScreen(choices.Width, {});
    layout.RowText.resize(std::max(HtmlRowRoom(choices.Width), TerminalRowRoom(choices.Width)));
    return layout;
}

LayoutChoices ChoicesOf(const Options& options)
{
    LayoutChoices choices;
    choices.Form = options.Html ? LayoutForm::HtmlPage : LayoutForm::TerminalRows;
    choices.Width = options.Width == 0 ? DefaultWidth : static_cast<int>(std::min(options.Width, unsigned{WidestScreen}));
    choices.Style = {options.Utf8, options.Vga, options.Ice};
    return choices;
}

Layout MakeLayout(const Options& options)
{
    return MakeLayout(ChoicesOf(options), options.Title != nullptr ? options.Title : "screen");
}

void CopyLayout(Layout& to, const Layout& from)
{
    // The row's text is made afresh for each row: only the screen carries over.
    to.Shown = from.Shown;
    to.Started = from.Started;
    to.RowsWritten = from.RowsWritten;
}

std::unique_ptr<LayoutPair> MakeLayoutPair(const Options& options)
{
    if (!LaysOut(options))
        return nullptr;
    return std::make_unique<LayoutPair>(LayoutPair{MakeLayout(options), MakeLayout(options)});
}

void PlayStream(InputStream& input, OutputStream& output, Screen& screen)
{
    for (;;) {
        if (InputMayWaitWithin(input, 1))
            FlushOutput(output);
        if (TextAtEnd(input))
            break;
        if (*UnreadInput(input).data() != AtSign) {
            LayOutRun(input, screen);
            continue;
        }
        TakeChar(input);
        if (InputMayWaitWithin(input, LongestCode - 1))
            FlushOutput(output);
        LayOutCode(input, screen);
    }
}

void LayOutStream(InputStream& input, OutputStream& output, Layout& layout)
{
    Attach(layout, output);
    PlayStream(input, output, layout.Shown);
}

void EndLayout(OutputStream& output, Layout& layout)
{
    Attach(layout, output);
    FinishScreen(layout.Shown);
    if (layout.Choices.Form == LayoutForm::HtmlPage)
        WritePageEnd(output);
    layout.Started = false;
}

} // namespace at2ansi
