#include "layout.hpp"

#include "../conversion/at_sign_codes.hpp"
#include "../conversion/text_end.hpp"
#include "../streams/input_stream.hpp"
#include "../streams/output_stream.hpp"
#include "html_page.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

namespace at2ansi {

namespace {

// Blanks in a stretch at least this long are copied from the page's row of
// blanks rather than made one by one: finding them costs a look at every
// so many cells, in rows at least twice as long.
constexpr int BlankStretch = 64;

// Whether a cell is BlankCell, in one compare of its word.
bool IsBlank(const Cell& cell)
{
    return std::bit_cast<std::uint32_t>(cell) == std::bit_cast<std::uint32_t>(BlankCell);
}

// Where the blanks from `column` on end, `limit` at most: eight cells at a
// time, as four words of two, while all of them are blank.
int BlanksEnd(const Cell* cells, int column, int limit)
{
    constexpr std::uint64_t Pair = std::bit_cast<std::uint32_t>(BlankCell) * std::uint64_t{0x0000'0001'0000'0001};
    auto differ = [cells](int at) {
        std::uint64_t word;
        std::memcpy(&word, cells + at, sizeof word);
        return word ^ Pair;
    };
    for (; column + 8 <= limit; column += 8)
        if ((differ(column) | differ(column + 2) | differ(column + 4) | differ(column + 6)) != 0)
            break;
    while (column < limit && IsBlank(cells[column]))
        ++column;
    return column;
}

// Makes a page's row at `text`, its stretches of blanks, the one after the
// cells written with them, copied whole; returns its length. A run of
// blanks makes no markup, so that a row cut before and after one is the
// same as a row made whole.
std::size_t FormatPageRow(const Layout& layout, const Cell* cells, int width, int written, char* text)
{
    const bool ice = layout.Choices.Style.Ice;
    const std::size_t perCell = (layout.BlankRow.size() - 1) / static_cast<std::size_t>(width);
    char* out = text;
    int from = 0; // the first cell not yet made
    const int lookEnd = written >= 2 * BlankStretch ? written : 0;
    for (int look = BlankStretch - 1; look < lookEnd; look += BlankStretch) {
        if (!IsBlank(cells[look]))
            continue;
        int begin = look;
        while (begin > from && IsBlank(cells[begin - 1]))
            --begin;
        int end = BlanksEnd(cells, look + 1, written);
        if (end - begin < BlankStretch)
            continue;
        out += FormatHtmlRow(cells + from, begin - from, ice, out) - 1; // but its line feed
        std::memcpy(out, layout.BlankRow.data(), perCell * static_cast<std::size_t>(end - begin));
        out += perCell * static_cast<std::size_t>(end - begin);
        from = end;
        look = end - 1; // the next look lies past the stretch, as far on as ever
    }
    out += FormatHtmlRow(cells + from, written - from, ice, out) - 1;
    std::size_t end = perCell * static_cast<std::size_t>(width - written) + 1;
    std::memcpy(out, layout.BlankRow.data() + layout.BlankRow.size() - end, end);
    return static_cast<std::size_t>(out + end - text);
}

// Makes a row at `text` in the form the layout writes; returns its length.
// Only the cells written are looked at: rows for terminals leave out
// trailing blanks, and a page's row ends as its row of blanks does.
std::size_t FormatRow(const Layout& layout, const Cell* cells, int width, int written, char* text)
{
    const LayoutChoices& choices = layout.Choices;
    return choices.Form == LayoutForm::TerminalRows ? FormatTerminalRow(cells, width, written, choices.Style, text)
                                                    : FormatPageRow(layout, cells, width, written, text);
}

// A row is made straight in the output's block where the block can hold the
// longest row, and otherwise in the layout's own room first.
void WriteRow(void* context, const Cell* cells, int width, int written)
{
    auto& layout = *static_cast<Layout*>(context);
    ++layout.RowsWritten;
    OutputStream& output = *layout.Output;
    if (OutputBlockSize(output) >= layout.RowText.size()) {
        std::span<char> room = ReserveOutput(output, layout.RowText.size());
        if (!room.empty())
            CommitOutput(output, FormatRow(layout, cells, width, written, room.data()));
        return;
    }
    WriteOutput(output, layout.RowText.data(), FormatRow(layout, cells, width, written, layout.RowText.data()));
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
void PlayCode(const CodeChars& code, Screen& screen)
{
    DecodedCode decoded = DecodeCode(code.Chars);
    if (decoded.Kind == CodeKind::Colour) {
        SetColours(screen, decoded.Colours);
    } else if (decoded.Kind == CodeKind::ClearScreen) {
        ClearScreen(screen);
    } else {
        std::size_t count = std::min(PassedThrough(decoded.Kind), code.ReadCount);
        for (std::size_t at = 0; at < count; ++at)
            PutByte(screen, static_cast<unsigned char>(code.Chars[at]));
    }
}

// The code at the start of `text`, which holds all it may read: four
// characters when the third after the at-sign is one, five otherwise. Two
// digits closed by an at-sign, as nearly all codes are, make a colour code:
// two look-ups tell its colours, where branching on the digits, whose kinds
// cannot be foreseen, would cost more than the rest of the code.
std::size_t PlayCodeInBlock(std::string_view text, Screen& screen)
{
    ColourCode colours;
    bool digits = DecodeDigitPair(text.data(), colours);
    if (text[3] == AtSign && digits) {
        SetColours(screen, colours);
        return LongestCode - 1;
    }
    CodeChars code{};
    text.copy(code.Chars, LongestCode);
    code.ReadCount = code.Chars[3] == AtSign ? LongestCode - 1 : LongestCode;
    PlayCode(code, screen);
    return code.ReadCount;
}

// Plays the block's characters up to a Ctrl-Z, or an at-sign whose code may
// need more than the block holds: runs of plain characters a row at a time,
// codes and the bytes between them one by one.
void LayOutRun(InputStream& input, Screen& screen)
{
    std::string_view unread = UnreadInput(input);
    std::size_t at = 0;
    while (at < unread.size()) {
        at += PutCharacters(screen, unread.data() + at, unread.size() - at, AtSign);
        if (at == unread.size() || unread[at] == CtrlZ)
            break;
        if (unread[at] != AtSign)
            PutByte(screen, static_cast<unsigned char>(unread[at++]));
        else if (unread.size() - at >= LongestCode)
            at += PlayCodeInBlock(unread.substr(at), screen);
        else
            break;
    }
    ConsumeInput(input, at);
}

Layout MakeLayout(const LayoutChoices& choices, std::string_view title)
{
    Layout layout;
    layout.Choices = choices;
    layout.Title = PageTitleOf(title);
    layout.Shown = MakeScreen(choices.Width, {});
    layout.RowText.resize(std::max(HtmlRowRoom(choices.Width), TerminalRowRoom(choices.Width)));
    if (choices.Form == LayoutForm::HtmlPage) {
        const std::vector<Cell> blanks(static_cast<std::size_t>(choices.Width), BlankCell);
        layout.BlankRow.resize(HtmlRowRoom(choices.Width));
        layout.BlankRow.resize(FormatHtmlRow(blanks.data(), choices.Width, choices.Style.Ice, layout.BlankRow.data()));
    }
    return layout;
}

} // namespace

LayoutChoices ChoicesOf(const Options& options)
{
    LayoutChoices choices;
    choices.Form = options.Html ? LayoutForm::HtmlPage : LayoutForm::TerminalRows;
    choices.Width = options.Width == 0 ? DefaultWidth : static_cast<int>(options.Width); // the front ends refuse wider
    choices.Style = {options.Utf8, options.Vga, options.Ice};
    return choices;
}

Layout MakeLayout(const Options& options)
{
    return MakeLayout(ChoicesOf(options), options.Title != nullptr ? options.Title : "");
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

void TitleLayouts(LayoutPair& pair, std::string_view title)
{
    pair.First.Title = PageTitleOf(title);
    pair.Second.Title = pair.First.Title;
}

void PlayStream(InputStream& input, OutputStream& output, Screen& screen)
{
    for (;;) {
        if (InputMayWaitWithin(input, 1))
            FlushOutput(output);
        if (TextAtEnd(input))
            break;
        std::size_t unread = UnreadInput(input).size();
        LayOutRun(input, screen);
        if (UnreadInput(input).size() < unread)
            continue;
        // A code at the end of the block, whose characters may come in the next.
        TakeChar(input);
        if (InputMayWaitWithin(input, LongestCode - 1))
            FlushOutput(output);
        PlayCode(ReadCodeChars(input), screen);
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
