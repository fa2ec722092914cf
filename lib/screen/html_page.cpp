#include "html_page.hpp"

#include "../conversion/colours.hpp"
#include "../conversion/utf8.hpp"
#include "../streams/output_stream.hpp"
#include "glyphs.hpp"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace at2ansi {

namespace {

constexpr std::string_view PageHead = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>)";

// A colour in CSS, "#rrggbb"; "#rgb" for the page's own colours, each of
// whose bytes is one digit twice.
struct CssColour {
    char Chars[7];
    std::size_t Length;

    constexpr std::string_view View() const { return {Chars, Length}; }
};

constexpr CssColour CssOf(std::uint32_t rgb, bool shortForm = false)
{
    constexpr std::string_view digits = "0123456789abcdef";
    CssColour css{{'#'}, 1};
    for (int place = 0; place < 6; place += shortForm ? 2 : 1)
        css.Chars[css.Length++] = digits[rgb >> (20 - 4 * place) & 15];
    return css;
}

constexpr bool HasShortForm(std::uint32_t rgb)
{
    return (rgb >> 16 & 0xFF) % 0x11 == 0 && (rgb >> 8 & 0xFF) % 0x11 == 0 && (rgb & 0xFF) % 0x11 == 0;
}

// The page's own colours, light grey on black, which need no class.
constexpr int PlainForeground = PcDefaultColours.ForegroundIndex;
constexpr int PlainBackground = PcDefaultColours.BackgroundIndex;
static_assert(HasShortForm(VgaPalette[PlainForeground]) && HasShortForm(VgaPalette[PlainBackground]));

struct ColourLayer {
    std::string_view Class, Property;
};
constexpr ColourLayer ColourLayers[] = {{".f", "color"}, {".b", "background"}};

// The page's style, handed to `put` piece by piece. Bright foregrounds are
// colours of their own, never bold; blinking text blinks unless the reader
// has asked for less motion. A row is as tall as the font's own line, as a
// terminal's cell is: a background then covers its row exactly, and no
// row's background hides the descenders of the row above nor leaves a gap
// between the frames of box drawing. A class for each foreground, f0 to
// f15, and each background, b0 to b15, names its colour in the VGA palette.
template <typename Put>
constexpr void PageStylePieces(Put put)
{
    put("<style>\nbody { margin: 0; padding: 1em; background: ");
    put(CssOf(VgaPalette[PlainBackground], true).View());
    put("; }\npre { margin: 0; font-family: monospace; font-size: 16px; line-height: normal; color: ");
    put(CssOf(VgaPalette[PlainForeground], true).View());
    put("; background: ");
    put(CssOf(VgaPalette[PlainBackground], true).View());
    put(R"(; }
.s { color: transparent; }
.k { animation: blink 1s step-end infinite; }
@keyframes blink { 50% { color: transparent; } }
@media (prefers-reduced-motion: reduce) { .k { animation: none; } }
)");
    for (int colour = 0; colour < 16; ++colour) {
        char number[2] = {'1', static_cast<char>('0' + colour % 10)};
        std::string_view name = colour >= 10 ? std::string_view(number, 2) : std::string_view(number + 1, 1);
        for (const ColourLayer& layer : ColourLayers) {
            put(layer.Class);
            put(name);
            put(" { ");
            put(layer.Property);
            put(": ");
            put(CssOf(VgaPalette[colour]).View());
            put("; }\n");
        }
    }
}

constexpr std::size_t PageStyleLength = [] {
    std::size_t length = 0;
    PageStylePieces([&length](std::string_view piece) { length += piece.size(); });
    return length;
}();

// Made when the program is built.
constexpr std::array<char, PageStyleLength> PageStyleText = [] {
    std::array<char, PageStyleLength> text{};
    std::size_t at = 0;
    PageStylePieces([&](std::string_view piece) {
        for (char c : piece)
            text[at++] = c;
    });
    return text;
}();

constexpr std::string_view PageStyle{PageStyleText.data(), PageStyleText.size()};

constexpr std::string_view PageBody = R"(</style>
</head>
<body>
<pre)";

constexpr std::string_view PageEnd = "</pre>\n</body>\n</html>\n";

void Write(OutputStream& output, std::string_view text)
{
    WriteOutput(output, text.data(), text.size());
}

} // namespace

std::string PageTitle(std::string_view title)
{
    std::string text;
    for (std::size_t at = 0; at < title.size();) {
        unsigned char c = static_cast<unsigned char>(title[at]);
        std::size_t length = Utf8Length(title.substr(at));
        char32_t character = length == 0 ? 0 : Utf8Character(title.substr(at), length);
        if (c == '<')
            text += "&lt;";
        else if (c == '>')
            text += "&gt;";
        else if (c == '&')
            text += "&amp;";
        else if (c == '"')
            text += "&quot;";
        else if (length == 0 || IsControl(character) || IsNonCharacter(character))
            text += "\xEF\xBF\xBD";
        else
            text.append(title, at, length);
        at += length == 0 ? 1 : length;
    }
    return text;
}

bool IsBlankTitle(std::string_view title)
{
    return title.find_first_not_of(" \t\n\f\r") == std::string_view::npos;
}

std::string PageTitleOf(std::string_view name)
{
    return PageTitle(IsBlankTitle(name) ? DefaultPageTitle : name);
}

namespace {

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

// The opening tag of a run of cells in other colours than the page's. Text
// in the colour of its background shows nothing but the background, so it
// is not drawn: the background alone is one even colour to the pixel.
char* PutOpeningTag(int foreground, int background, bool blinking, char* out)
{
    out = PutText(out, "<span class=\"");
    const char* space = "";
    if (foreground != PlainForeground && foreground != background) {
        out = PutNumber(PutText(out, "f"), foreground);
        space = " ";
    }
    if (background != PlainBackground) {
        out = PutNumber(PutText(PutText(out, space), "b"), background);
        space = " ";
    }
    if (foreground == background) {
        out = PutText(PutText(out, space), "s");
        space = " ";
    }
    if (blinking)
        out = PutText(PutText(out, space), "k");
    return PutText(out, "\">");
}

// The closing tag and the nul after it, eight bytes, so that one copy
// writes it.
constexpr char ClosingTag[] = "</span>";
static_assert(sizeof ClosingTag == sizeof(std::uint64_t));

// Each opening tag, the longest `<span class="f15 b15 k">`, with room to be
// copied whole, and in the last bytes its length and that of the closing
// tag it takes. A run in the page's own colours needs no element: both its
// tags are empty.
struct OpeningTag {
    char Bytes[30];
    std::uint8_t ClosingLength;
    std::uint8_t Length;
};

// The tags of every foreground, shown background (0 to 15) and blink, made
// once, so that a run opens with one copy.
using TagTable = std::array<OpeningTag, 16 * 16 * 2>;

constexpr std::size_t TagIndex(int foreground, int background, bool blinking)
{
    return static_cast<std::size_t>(foreground | background << 4 | (blinking ? 256 : 0));
}

const TagTable& OpeningTags()
{
    static const TagTable table = [] {
        TagTable tags{};
        for (int foreground = 0; foreground < 16; ++foreground)
            for (int background = 0; background < 16; ++background)
                for (bool blinking : {false, true}) {
                    if (foreground == PlainForeground && background == PlainBackground && !blinking)
                        continue;
                    OpeningTag& tag = tags[TagIndex(foreground, background, blinking)];
                    tag.Length = static_cast<std::uint8_t>(PutOpeningTag(foreground, background, blinking, tag.Bytes) - tag.Bytes);
                    tag.ClosingLength = sizeof ClosingTag - 1;
                }
        return tags;
    }();
    return table;
}

// The opening tag of a run that starts with this cell.
const OpeningTag& TagOf(const Cell& cell, bool ice, const TagTable& tags)
{
    ShownColours shown = ShownWithIce(cell.Background, cell.Blink, ice);
    return tags[TagIndex(cell.Foreground, shown.Background, shown.Blink)];
}

// Hands `put` the page's start, piece by piece, for writing it and for
// measuring it alike.
template <typename Put>
void PageStartPieces(const ScreenFrame& frame, Put put)
{
    put(PageHead);
    put(frame.Title);
    put("</title>\n");
    const PageCredits& credits = frame.Credits;
    if (!credits.Author.empty()) {
        put("<meta name=\"author\" content=\"");
        put(credits.Author);
        put("\">\n");
    }
    put(PageStyle);
    put(PageBody);
    if (!credits.Font.empty()) {
        put(" data-font=\"");
        put(credits.Font);
        put("\"");
    }
    put(">");
}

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

} // namespace

std::size_t FormatHtmlRow(const Cell* cells, int width, bool ice, char* out)
{
    const GlyphTable& glyphs = HtmlGlyphs();
    const TagTable& tags = OpeningTags();
    // Each row goes through the sweep, blocks or none: whether a row of art
    // holds a block cannot be foreseen, and the sweep costs less than a
    // branch on it.
    std::array<Cell, WidestScreen> shown;
    const std::uint32_t solidTest = SolidTest(ice);
    for (int column = 0; column < width; ++column) {
        std::uint32_t bits;
        std::memcpy(&bits, cells + column, sizeof bits);
        bits = ShownBits(bits, solidTest);
        std::memcpy(&shown[column], &bits, sizeof bits);
    }
    cells = shown.data();
    char* const start = out;
    // Whether a run opens and closes an element is a choice, not a branch,
    // as in PutRun: runs in the page's own colours and in others come in
    // no order that can be foreseen.
    for (int column = 0; column < width;) {
        const OpeningTag& tag = TagOf(cells[column], ice, tags);
        std::memcpy(out, &tag, sizeof tag);
        out += tag.Length;
        column = PutRun(cells, column, width, out,
                        [&glyphs](const Cell& cell, char* at) { return PutGlyph(glyphs[cell.Char], at); });
        std::memcpy(out, ClosingTag, sizeof ClosingTag);
        out += tag.ClosingLength;
    }
    *out++ = '\n';
    return static_cast<std::size_t>(out - start);
}

std::size_t PageStartRoom(const ScreenFrame& frame)
{
    std::size_t room = 0;
    PageStartPieces(frame, [&room](std::string_view piece) { room += piece.size(); });
    return room;
}

std::size_t PageEndRoom(const ScreenFrame&)
{
    return PageEnd.size();
}

void PreparePage(const ScreenFrame& frame, FormMemory& memory)
{
    const std::vector<Cell> blanks(static_cast<std::size_t>(frame.Width), BlankCell);
    memory.BlankRow.resize(HtmlRowRoom(frame.Width));
    memory.BlankRow.resize(FormatHtmlRow(blanks.data(), frame.Width, frame.Style.Ice, memory.BlankRow.data()));
}

void WritePageStart(OutputStream& output, const ScreenFrame& frame)
{
    PageStartPieces(frame, [&output](std::string_view piece) { Write(output, piece); });
}

std::size_t WritePageRow(const ScreenRow& row, const ScreenFrame& frame, FormMemory& memory, char* text)
{
    const Cell* cells = row.Cells;
    const int width = row.Width;
    const int written = row.Written;
    const bool ice = frame.Style.Ice;
    const std::vector<char>& blankRow = memory.BlankRow;
    const std::size_t perCell = (blankRow.size() - 1) / static_cast<std::size_t>(width);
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
        std::memcpy(out, blankRow.data(), perCell * static_cast<std::size_t>(end - begin));
        out += perCell * static_cast<std::size_t>(end - begin);
        from = end;
        look = end - 1; // the next look lies past the stretch, as far on as ever
    }
    out += FormatHtmlRow(cells + from, written - from, ice, out) - 1;
    std::size_t end = perCell * static_cast<std::size_t>(width - written) + 1;
    std::memcpy(out, blankRow.data() + blankRow.size() - end, end);
    return static_cast<std::size_t>(out + end - text);
}

void WritePageEnd(OutputStream& output, const ScreenFrame&, FormMemory&)
{
    Write(output, PageEnd);
}

} // namespace at2ansi
