#include "layout.hpp"

#include "../conversion/at_sign_codes.hpp"
#include "../conversion/text_end.hpp"
#include "../streams/input_stream.hpp"
#include "../streams/output_stream.hpp"

#include <algorithm>
#include <array>

namespace at2ansi {

namespace {

// A row is made in the layout's form straight in the output's block where
// the block can hold the longest row, and otherwise in the layout's own
// room first.
void WriteRow(void* context, const Cell* cells, int width, int written)
{
    auto& layout = *static_cast<Layout*>(context);
    const ScreenRow row{cells, width, written, layout.RowsWritten++};
    auto format = FormOf(layout.Form).WriteRow;
    OutputStream& output = *layout.Output;
    if (OutputBlockSize(output) >= layout.RowText.size()) {
        std::span<char> room = ReserveOutput(output, layout.RowText.size());
        if (!room.empty())
            CommitOutput(output, format(row, layout.Frame, layout.Memory, room.data()));
        return;
    }
    WriteOutput(output, layout.RowText.data(), format(row, layout.Frame, layout.Memory, layout.RowText.data()));
}

// Points the screen's rows at this call's output, and starts the form.
void Attach(Layout& layout, OutputStream& output)
{
    layout.Output = &output;
    layout.PcScreen.Rows = {WriteRow, &layout};
    if (!layout.Started)
        FormOf(layout.Form).WriteStart(output, layout.Frame);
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
    layout.Form = choices.Form;
    layout.Frame.Width = choices.Width;
    layout.Frame.Title = PageTitleOf(title);
    layout.Frame.Style = choices.Style;
    const Form& form = FormOf(choices.Form);
    form.Prepare(layout.Frame, layout.Memory);
    layout.PcScreen = MakeScreen(choices.Width, {});
    layout.RowText.resize(form.RowRoom(choices.Width));
    return layout;
}

} // namespace

LayoutChoices ChoicesOf(const Options& options)
{
    LayoutChoices choices;
    choices.Form = options.RowsOnly  ? FormName::CountedRows
                   : options.Reverse ? FormName::AtSignText
                   : options.Html    ? FormName::HtmlPage
                   : options.Svg     ? FormName::SvgImage
                                     : FormName::TerminalRows;
    choices.Width = options.Width == 0 ? DefaultWidth : static_cast<int>(options.Width); // the front ends refuse wider
    choices.Style = {options.Utf8, options.Vga, options.Ice};
    return choices;
}

Layout MakeLayout(const Options& options)
{
    Layout layout = MakeLayout(ChoicesOf(options), options.Title != nullptr ? options.Title : "");
    layout.Warn = options.Warn;
    layout.WarnContext = options.WarnContext;
    layout.Frame.Rows = options.ImageRows;
    return layout;
}

void CopyLayout(Layout& to, const Layout& from)
{
    // The row's text is made afresh for each row: only the screen and the
    // form's memory carry over.
    to.PcScreen = from.PcScreen;
    CopyFormMemory(to.Memory, from.Memory);
    to.Utf8Input = from.Utf8Input;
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
    pair.First.Frame.Title = PageTitleOf(title);
    pair.Second.Frame.Title = pair.First.Frame.Title;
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

namespace {

// Plays every byte of `text` as ANSI text: runs of characters a row at a time.
void PlayAnsiBytes(Screen& screen, std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size()) {
        at += PutCharacters(screen, text.data() + at, text.size() - at, CtrlZ);
        if (at < text.size())
            PutByte(screen, static_cast<unsigned char>(text[at++]));
    }
}

// Plays UTF-8 text read back into code page 437, a stretch at a time.
void PlayUtf8Bytes(Screen& screen, Cp437Decoder& decoder, std::string_view text)
{
    constexpr std::size_t Stretch = 4096;
    std::array<char, Stretch + 1> bytes;
    for (std::size_t at = 0; at < text.size(); at += Stretch) {
        std::string_view stretch = text.substr(at, Stretch);
        PlayAnsiBytes(screen, {bytes.data(), Cp437FromUtf8(decoder, stretch.data(), stretch.size(), bytes.data())});
    }
}

} // namespace

void PlayAnsiStream(InputStream& input, OutputStream& output, Screen& screen, Cp437Decoder* utf8)
{
    for (;;) {
        if (InputMayWaitWithin(input, 1))
            FlushOutput(output);
        if (InputAtEnd(input) || UnreadInput(input).front() == CtrlZ)
            break;
        std::string_view unread = UnreadInput(input);
        std::string_view text = unread.substr(0, std::min(unread.find(CtrlZ), unread.size()));
        if (utf8 != nullptr)
            PlayUtf8Bytes(screen, *utf8, text);
        else
            PlayAnsiBytes(screen, text);
        ConsumeInput(input, text.size());
    }
}

void LayOutStream(InputStream& input, OutputStream& output, Layout& layout)
{
    Attach(layout, output);
    if (layout.Form == FormName::AtSignText)
        PlayAnsiStream(input, output, layout.PcScreen, layout.Frame.Style.Utf8 ? &layout.Utf8Input : nullptr);
    else
        PlayStream(input, output, layout.PcScreen);
}

std::uint64_t CountRows(InputStream& input, int width)
{
    std::uint64_t rows = 0;
    Screen screen = MakeScreen(width, {[](void* context, const Cell*, int, int) { ++*static_cast<std::uint64_t*>(context); },
                                       &rows});
    // Nothing is written: the output is there for the flushes before a read that may wait.
    char none[1];
    OutputStream output = SinkOutput({[](void*, const char*, std::size_t size, int&) { return size; }, nullptr}, none,
                                     sizeof none, *input.Latch);
    PlayStream(input, output, screen);
    FinishScreen(screen);
    return rows;
}

void EndLayout(OutputStream& output, Layout& layout)
{
    Attach(layout, output);
    if (layout.Form == FormName::AtSignText && layout.Frame.Style.Utf8) {
        char cut;
        PlayAnsiBytes(layout.PcScreen, {&cut, FinishCp437FromUtf8(layout.Utf8Input, &cut)});
    }
    FinishScreen(layout.PcScreen);
    FormOf(layout.Form).WriteEnd(output, layout.Frame, layout.Memory);
    if (layout.Form == FormName::AtSignText)
        TellWhatFellShort(layout.Memory.Writer, layout.Utf8Input, layout.Warn, layout.WarnContext);
    layout.Started = false;
}

} // namespace at2ansi
