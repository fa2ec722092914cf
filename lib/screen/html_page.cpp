#include "html_page.hpp"

#include "../streams/output_stream.hpp"
#include "glyphs.hpp"

#include <cstring>
#include <string>

namespace at2ansi {

namespace {

constexpr std::string_view PageHead = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>)";

// Bright foregrounds are colours of their own, never bold; blinking text
// blinks unless the reader has asked for less motion.
constexpr std::string_view PageStyle = R"(</title>
<style>
body { margin: 0; padding: 1em; background: #000; }
pre { margin: 0; font-family: monospace; font-size: 16px; line-height: 1; color: #aaa; background: #000; }
.k { animation: blink 1s step-end infinite; }
@keyframes blink { 50% { color: transparent; } }
@media (prefers-reduced-motion: reduce) { .k { animation: none; } }
)";

constexpr std::string_view PageBody = R"(</style>
</head>
<body>
<pre>)";

constexpr std::string_view PageEnd = "</pre>\n</body>\n</html>\n";

void Write(OutputStream& output, std::string_view text)
{
    WriteOutput(output, text.data(), text.size());
}

std::string HexColour(std::uint32_t rgb)
{
    const char* digits = "0123456789abcdef";
    std::string hex = "#";
    for (int shift = 20; shift >= 0; shift -= 4)
        hex += digits[rgb >> shift & 15];
    return hex;
}

// A class for each foreground, f0 to f15, and each background, b0 to b15.
void WriteColourClasses(OutputStream& output)
{
    std::string classes;
    for (int colour = 0; colour < 16; ++colour) {
        std::string hex = HexColour(VgaPalette[colour]);
        classes += ".f" + std::to_string(colour) + " { color: " + hex + "; }\n";
        classes += ".b" + std::to_string(colour) + " { background: " + hex + "; }\n";
    }
    Write(output, classes);
}

// The length of the UTF-8 sequence that starts at `at`, or 0 where there is
// none; an overlong or surrogate form counts as none.
std::size_t Utf8Length(std::string_view text, std::size_t at)
{
    auto byte = [&](std::size_t offset) { return static_cast<unsigned char>(text[at + offset]); };
    unsigned char lead = byte(0);
    std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3
                                                                        : lead >= 0xF0 && lead < 0xF5 ? 4 : 0;
    if (length == 0 || at + length > text.size())
        return 0;
    for (std::size_t offset = 1; offset < length; ++offset)
        if ((byte(offset) & 0xC0) != 0x80)
            return 0;
    if ((lead == 0xE0 && byte(1) < 0xA0) || (lead == 0xED && byte(1) >= 0xA0) || (lead == 0xF0 && byte(1) < 0x90) ||
        (lead == 0xF4 && byte(1) >= 0x90))
        return 0;
    return length;
}

// The title as text: markup characters as references, control characters
// and bytes that are not UTF-8 as U+FFFD.
void WriteTitle(OutputStream& output, std::string_view title)
{
    std::string text;
    for (std::size_t at = 0; at < title.size();) {
        unsigned char c = static_cast<unsigned char>(title[at]);
        std::size_t length = Utf8Length(title, at);
        if (c == '<')
            text += "&lt;";
        else if (c == '>')
            text += "&gt;";
        else if (c == '&')
            text += "&amp;";
        else if (length == 0 || c < 32 || c == 127)
            text += "\xEF\xBF\xBD";
        else
            text.append(title, at, length);
        at += length == 0 ? 1 : length;
    }
    Write(output, text);
}

char* PutText(char* out, std::string_view text)
{
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

char* PutNumber(char* out, int number)
{
    if (number >= 10)
        *out++ = '1';
    *out++ = static_cast<char>('0' + number % 10);
    return out;
}

// Whether a cell shows in the page's own colours, light grey on black.
bool IsPlain(const Cell& cell)
{
    return cell.Foreground == 7 && cell.Background == 0 && !cell.Blink;
}

// Opens the element of a run of cells in other colours than the page's.
char* OpenRun(const Cell& cell, bool ice, char* out)
{
    int background = ice && cell.Blink ? cell.Background + 8 : cell.Background;
    bool blinking = cell.Blink && !ice;
    out = PutText(out, "<span class=\"");
    const char* space = "";
    if (cell.Foreground != 7) {
        out = PutNumber(PutText(out, "f"), cell.Foreground);
        space = " ";
    }
    if (background != 0) {
        out = PutNumber(PutText(PutText(out, space), "b"), background);
        space = " ";
    }
    if (blinking)
        out = PutText(PutText(out, space), "k");
    return PutText(out, "\">");
}

} // namespace

void WritePageStart(OutputStream& output, std::string_view title)
{
    Write(output, PageHead);
    WriteTitle(output, title);
    Write(output, PageStyle);
    WriteColourClasses(output);
    Write(output, PageBody);
}

std::size_t FormatHtmlRow(const Cell* cells, int width, bool ice, char* out)
{
    const GlyphTable& glyphs = HtmlGlyphs();
    char* const start = out;
    for (int column = 0; column < width;) {
        const Cell& first = cells[column];
        bool plain = IsPlain(first);
        if (!plain)
            out = OpenRun(first, ice, out);
        for (; column < width && SameColours(cells[column], first); ++column)
            out = PutGlyph(glyphs[cells[column].Char], out);
        if (!plain)
            out = PutText(out, "</span>");
    }
    *out++ = '\n';
    return static_cast<std::size_t>(out - start);
}

void WritePageEnd(OutputStream& output)
{
    Write(output, PageEnd);
}

} // namespace at2ansi
