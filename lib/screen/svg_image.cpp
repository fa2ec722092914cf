#include "svg_image.hpp"

#include "../conversion/colours.hpp"
#include "../streams/output_stream.hpp"
#include "glyphs.hpp"
#include "html_page.hpp"

#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

namespace at2ansi {

namespace {

// The text's baseline below the top of its row, and its size: the font's
// line, ascent and descent, fills the row's 16 units and no more, so that
// no glyph reaches into the row above or below, and the frames of box
// drawing meet. Each run of text is scaled to its cells' width, glyphs and
// all, so that its characters fall on the grid whatever the font's own
// advance: spacing alone would spread the difference over the gaps between
// them, and the last of a long run would stand off its cell.
constexpr std::uint64_t BaselineUnits = 12;
constexpr std::string_view BaselineFraction = ".75";
constexpr std::string_view FontSize = "13.75";
constexpr std::string_view FontStack = "'DejaVu Sans Mono', 'Liberation Mono', Menlo, Consolas, monospace";

// The image's style: white space kept as it is, for the runs' lengths count
// every cell; blinking text blinks unless the reader has asked for less
// motion.
constexpr std::string_view ImageStyle = R"(<style>
text { white-space: pre; fill: )";
constexpr std::string_view ImageStyleRules = R"(; }
.k { animation: k 1s step-end infinite; }
@keyframes k { 50% { fill-opacity: 0; } }
@media (prefers-reduced-motion: reduce) { .k { animation: none; } }
)";

constexpr std::string_view ImageEnd = "</svg>\n";

// A colour of the VGA palette as "#rgb": each of its bytes has two equal
// digits, 00, 55, aa or ff, which the short form doubles, and a byte less
// each is three less for every rectangle.
using SvgColour = std::array<char, 4>;

constexpr bool EveryByteHasTwoEqualDigits()
{
    for (std::uint32_t rgb : VgaPalette)
        for (int byte = 0; byte < 3; ++byte)
            if ((rgb >> (8 * byte) & 15) != (rgb >> (8 * byte + 4) & 15))
                return false;
    return true;
}
static_assert(EveryByteHasTwoEqualDigits());

constexpr std::array<SvgColour, 16> SvgColours = [] {
    constexpr std::string_view digits = "0123456789abcdef";
    std::array<SvgColour, 16> colours{};
    for (int colour = 0; colour < 16; ++colour) {
        colours[colour][0] = '#';
        for (int place = 0; place < 3; ++place)
            colours[colour][1 + place] = digits[VgaPalette[colour] >> (16 - 8 * place) & 15];
    }
    return colours;
}();

constexpr std::string_view ColourText(int colour)
{
    return {SvgColours[colour].data(), SvgColours[colour].size()};
}

// The screen's own background, which one rectangle of the image's size
// lays under every row, and the text's own colour.
constexpr int ScreenBackground = PcDefaultColours.BackgroundIndex;
constexpr int PlainForeground = PcDefaultColours.ForegroundIndex;

// A colour's number, 0 to 15, as the name of its class says it.
constexpr std::string_view ColourNumber(int colour)
{
    constexpr std::string_view numbers = "0123456789101112131415";
    return colour < 10 ? numbers.substr(static_cast<std::size_t>(colour), 1)
                       : numbers.substr(10 + 2 * static_cast<std::size_t>(colour - 10), 2);
}

// Room for the decimal digits of any 64-bit number.
struct Decimal {
    char Digits[20];
    std::size_t Length;

    std::string_view View() const { return {Digits + sizeof Digits - Length, Length}; }
};

Decimal DecimalOf(std::uint64_t number)
{
    Decimal decimal{{}, 0};
    do {
        decimal.Digits[sizeof decimal.Digits - ++decimal.Length] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number != 0);
    return decimal;
}

char* PutText(char* out, std::string_view text)
{
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

// A piece of a row's markup whose length is known only as it is made, with
// room to be copied whole: one copy of a fixed size, which the compiler
// makes without a call, writes any of them, and the next piece starts at
// its length. The room for a row holds what is copied past its end.
struct Piece {
    char Bytes[47]; // " y=", a row's baseline, 20 digits and 3 more, and " textLength="
    std::uint8_t Length;
};

char* PutPiece(const Piece& piece, char* out)
{
    std::memcpy(out, piece.Bytes, sizeof piece.Bytes);
    return out + piece.Length;
}

Piece PieceOf(std::string_view text)
{
    Piece piece{};
    text.copy(piece.Bytes, sizeof piece.Bytes);
    piece.Length = static_cast<std::uint8_t>(text.size());
    return piece;
}

// Every x and width of a row, a multiple of a cell's width up to the
// widest screen's, made once.
using CoordinateTable = std::array<Glyph, WidestScreen + 1>;

const CoordinateTable& Coordinates()
{
    static const CoordinateTable table = [] {
        CoordinateTable coordinates{};
        for (int cells = 0; cells <= WidestScreen; ++cells) {
            const Decimal digits = DecimalOf(static_cast<std::uint64_t>(cells) * SvgCellWidth);
            digits.View().copy(coordinates[cells].Bytes, sizeof coordinates[cells].Bytes);
            coordinates[cells].Length = static_cast<std::uint8_t>(digits.Length);
        }
        return coordinates;
    }();
    return table;
}

void Write(OutputStream& output, std::string_view text)
{
    WriteOutput(output, text.data(), text.size());
}

// Hands `put` the image's start, `rows` high, piece by piece, for writing
// it and for measuring it alike.
template <typename Put>
void ImageStartPieces(const ScreenFrame& frame, std::uint64_t rows, Put put)
{
    const Decimal width = DecimalOf(static_cast<std::uint64_t>(frame.Width) * SvgCellWidth);
    const Decimal height = DecimalOf(rows * SvgCellHeight);
    auto size = [&] {
        put(" width=\"");
        put(width.View());
        put("\" height=\"");
        put(height.View());
        put("\"");
    };
    put("<svg xmlns=\"http://www.w3.org/2000/svg\"");
    size();
    put(" viewBox=\"0 0 ");
    put(width.View());
    put(" ");
    put(height.View());
    put("\" font-family=\"");
    put(FontStack);
    put("\" font-size=\"");
    put(FontSize);
    put("\" xml:space=\"preserve\"");
    if (!frame.Credits.Author.empty()) {
        put(" data-author=\"");
        put(frame.Credits.Author);
        put("\"");
    }
    if (!frame.Credits.Font.empty()) {
        put(" data-font=\"");
        put(frame.Credits.Font);
        put("\"");
    }
    put(">\n<title>");
    put(frame.Title);
    put("</title>\n");
    // A class for each foreground, f0 to f15, names its colour in the VGA palette.
    put(ImageStyle);
    put(ColourText(PlainForeground));
    put(ImageStyleRules);
    for (int colour = 0; colour < 16; ++colour) {
        put(".f");
        put(ColourNumber(colour));
        put(" { fill: ");
        put(ColourText(colour));
        put("; }\n");
    }
    put("</style>\n<rect");
    size();
    put(" fill=\"");
    put(ColourText(ScreenBackground));
    put("\"/>\n");
}

std::size_t ImageStartRoom(const ScreenFrame& frame, std::uint64_t rows)
{
    std::size_t room = 0;
    ImageStartPieces(frame, rows, [&room](std::string_view piece) { room += piece.size(); });
    return room;
}

void WriteImageStart(OutputStream& output, const ScreenFrame& frame, std::uint64_t rows)
{
    ImageStartPieces(frame, rows, [&output](std::string_view piece) { Write(output, piece); });
}

// Whether the image's rows are held until its end, their number unknown
// before the first.
bool HoldsRows(const ScreenFrame& frame)
{
    return frame.Rows == 0;
}

// The most rows whose tops can be named, which held rows may come to.
constexpr std::uint64_t MostRows = std::numeric_limits<std::uint64_t>::max() / SvgCellHeight;

// A row as the image draws it: the background that each cell shows, the
// colour of the full block laid on it or NoBlock, and the text, each cell
// with its character, or a space where nothing of it shows, and the colours
// of the run of text it belongs to. Each layer of colours ends with a cell
// of EndOfLayer and room for a word read past it.
struct DrawnRow {
    std::array<std::uint8_t, WidestScreen + sizeof(std::uint64_t)> Backgrounds;
    std::array<std::uint8_t, WidestScreen + sizeof(std::uint64_t)> Blocks;
    std::array<Cell, WidestScreen> Text;
};

constexpr std::uint8_t NoBlock = 0xFF;
constexpr std::uint8_t EndOfLayer = 0xFE;

// Stands for a blank's colours, which no cell has.
constexpr std::uint32_t BlankColours = 0xFFFFFFFF;

// Stands, among the cells' own backgrounds, for a full block's, which it
// hides: the block takes the background of the cell before it, so that it
// never splits a run of backgrounds, and is laid on top in its own colour.
// A block in the screen's own colour is that background instead, and needs
// no rectangle at all.
constexpr std::uint8_t HiddenBackground = 0x80;

// The byte at `place` of a cell (0 its character, 1 its foreground, 2 its
// background, 3 its blink) from the word of its bits, made with shifts
// alone so that the compiler makes several cells at a time.
constexpr std::uint32_t FieldOf(std::uint32_t bits, int place)
{
    const int shift = 8 * (std::endian::native == std::endian::little ? place : 3 - place);
    return bits >> shift & 0xFF;
}

// A full block shows as the page shows it, in its colour over the whole
// cell; text in the colour of its background shows nothing but the
// background, and is not drawn, so that no glyph reaches past the background
// it would hide in. A blank takes the colours of the text before it, so that
// blanks never split a run of text; the text's background is left out, so
// that runs of text split only where their foreground or blink changes. The
// cells are drawn first, each on its own, which the compiler vectorises, and
// the blanks and blocks take their colours after.
void DrawRow(const Cell* cells, int written, bool ice, DrawnRow& row)
{
    std::array<std::uint32_t, WidestScreen> colours;
    std::array<std::uint8_t, WidestScreen> own;
    const std::uint32_t solidTest = SolidTest(ice);
    // What a drawn cell's text keeps of it: its character, its foreground
    // and, but under iCE, its blink.
    const std::uint32_t textBits = BitsOf({0xFF, 0xFF, 0, !ice});
    const std::uint32_t iceBlink = ice ? 1 : 0;
    for (int column = 0; column < written; ++column) {
        std::uint32_t bits;
        std::memcpy(&bits, cells + column, sizeof bits);
        const std::uint32_t character = FieldOf(bits, 0), foreground = FieldOf(bits, 1);
        const std::uint32_t background = FieldOf(bits, 2) + BrightOffset * (FieldOf(bits, 3) & iceBlink);
        const bool solid = (bits & solidTest) == BitsOf({FullBlock, 0, 0, false});
        const std::uint32_t hidden = foreground == ScreenBackground ? ScreenBackground : HiddenBackground;
        own[column] = static_cast<std::uint8_t>(solid ? hidden : background);
        const bool alone = solid | (foreground == background) | (character == 0) | (character == ' ');
        colours[column] = alone ? BlankColours : bits & textBits;
    }
    constexpr std::uint32_t charBits = std::bit_cast<std::uint32_t>(Cell{0xFF, 0, 0, false});
    constexpr std::uint32_t space = std::bit_cast<std::uint32_t>(Cell{' ', 0, 0, false});
    std::uint32_t text = std::bit_cast<std::uint32_t>(Cell{0, PlainForeground, 0, false});
    std::uint8_t background = ScreenBackground;
    for (int column = 0; column < written; ++column) {
        const std::uint32_t drawn = colours[column];
        text = drawn == BlankColours ? text : drawn & ~charBits;
        row.Text[column] = std::bit_cast<Cell>(drawn == BlankColours ? text | space : drawn);
        const bool block = own[column] == HiddenBackground;
        background = block ? background : own[column];
        row.Backgrounds[column] = background;
        const bool shows = block & (cells[column].Foreground != background);
        row.Blocks[column] = shows ? cells[column].Foreground : NoBlock;
    }
    std::memset(row.Backgrounds.data() + written, EndOfLayer, sizeof(std::uint64_t));
    std::memset(row.Blocks.data() + written, EndOfLayer, sizeof(std::uint64_t));
}

// Where the run of one colour that starts at `column` of a layer ends,
// found a word of cells at a time.
int RunEnd(const std::uint8_t* layer, int column)
{
    const std::uint64_t same = 0x0101'0101'0101'0101u * layer[column];
    for (int end = column + 1;; end += sizeof(std::uint64_t)) {
        std::uint64_t word;
        std::memcpy(&word, layer + end, sizeof word);
        const std::uint64_t differ = word ^ same;
        if (differ != 0)
            return end + (std::endian::native == std::endian::little ? std::countr_zero(differ) : std::countl_zero(differ)) / 8;
    }
}

// The end of each rectangle, `" height="16" fill="#rrggbb"/>` and a line
// break, for each colour, made once.
constexpr std::string_view RectEndStart = "\" height=\"16\" fill=\"";
constexpr std::string_view RectEndEnd = "\"/>\n";
constexpr std::size_t RectEndLength = RectEndStart.size() + sizeof(SvgColour) + RectEndEnd.size();
using RectEnd = std::array<char, RectEndLength>;

constexpr std::array<RectEnd, 16> RectEnds = [] {
    std::array<RectEnd, 16> ends{};
    for (int colour = 0; colour < 16; ++colour) {
        std::size_t at = 0;
        for (char c : RectEndStart)
            ends[colour][at++] = c;
        for (char c : SvgColours[colour])
            ends[colour][at++] = c;
        for (char c : RectEndEnd)
            ends[colour][at++] = c;
    }
    return ends;
}();

// A rectangle for each run of one colour of a layer but `skipped`; `y`
// holds `" y="`, the row's top and `" width="`.
char* PutRects(const std::uint8_t* layer, int written, std::uint8_t skipped, const Piece& y, char* out)
{
    const CoordinateTable& coordinates = Coordinates();
    for (int column = 0; column < written;) {
        const int end = RunEnd(layer, column);
        const std::uint8_t colour = layer[column];
        if (colour != skipped) {
            out = PutGlyph(coordinates[static_cast<std::size_t>(column)], PutText(out, "<rect x=\""));
            out = PutGlyph(coordinates[static_cast<std::size_t>(end - column)], PutPiece(y, out));
            std::memcpy(out, RectEnds[colour].data(), RectEndLength);
            out += RectEndLength;
        }
        column = end;
    }
    return out;
}

// Blanks in a stretch at least this long end a row's text, and the next
// character starts a text of its own: past it, blanks written as spaces
// cost more than a new start.
constexpr int BlankStretch = 48;

// Where the first stretch of blanks from `from` on starts, or `written`
// where there is none. The last cell of a stretch that would start at a
// place is looked at first: where it is drawn, no stretch starts before it,
// and the search leaps past it, so that a row of text is crossed a
// stretch's length at a time.
int StretchStart(const Cell* cells, int from, int written)
{
    for (int start = from; start + BlankStretch <= written;) {
        int at = start + BlankStretch - 1;
        while (at >= start && cells[at].Char == ' ')
            --at;
        if (at < start)
            return start;
        start = at + 1;
    }
    return written;
}

// Where the row's text that starts at the drawn character at `column` ends:
// past its last drawn character before a stretch of blanks or the row's end.
int TextEnd(const Cell* cells, int column, int written)
{
    int end = StretchStart(cells, column + 1, written);
    while (cells[end - 1].Char == ' ')
        --end;
    return end;
}

// Characters in the text's own colours, light grey and steady, need no
// element of their own.
bool IsPlainText(const Cell& cell)
{
    return cell.Foreground == PlainForeground && !cell.Blink;
}

// The opening tags of a run of characters in other colours than the
// text's, for each foreground and blink, made once.
using RunTags = std::array<Piece, 32>;

const RunTags& OpeningTags()
{
    static const RunTags tags = [] {
        RunTags made{};
        for (int colour = 0; colour < 16; ++colour)
            for (bool blinking : {false, true})
                made[static_cast<std::size_t>(colour + 16 * blinking)] =
                    PieceOf(std::string("<tspan class=\"f").append(ColourNumber(colour)).append(blinking ? " k\">" : "\">"));
        return made;
    }();
    return tags;
}

char* OpenRun(const Cell& cell, char* out)
{
    return PutPiece(OpeningTags()[static_cast<std::size_t>(cell.Foreground + 16 * cell.Blink)], out);
}

// The characters of a row's text from `column` to `end`, each run of one
// foreground and blink in an element of its own, but for the text's own
// colours.
char* PutRuns(const Cell* cells, int column, int end, char* out)
{
    const GlyphTable& glyphs = HtmlGlyphs();
    while (column < end) {
        const Cell& first = cells[column];
        const bool plain = IsPlainText(first);
        if (!plain)
            out = OpenRun(first, out);
        column = PutRun(cells, column, end, out,
                        [&glyphs](const Cell& cell, char* at) { return PutGlyph(glyphs[cell.Char], at); });
        if (!plain)
            out = PutText(out, "</tspan>");
    }
    return out;
}

// The row's text: each stretch from a drawn character to the last before a
// long stretch of blanks, or the row's end, is one text element, scaled to
// its cells' width, glyphs and all; `y` holds `" y="`, the row's baseline
// and `" textLength="`.
char* PutTexts(const Cell* cells, int written, const Piece& y, char* out)
{
    const CoordinateTable& coordinates = Coordinates();
    for (int column = 0; column < written;) {
        if (cells[column].Char == ' ') {
            ++column;
            continue;
        }
        int end = TextEnd(cells, column, written);
        out = PutGlyph(coordinates[static_cast<std::size_t>(column)], PutText(out, "<text x=\""));
        out = PutGlyph(coordinates[static_cast<std::size_t>(end - column)], PutPiece(y, out));
        out = PutText(out, "\" lengthAdjust=\"spacingAndGlyphs\">");
        out = PutText(PutRuns(cells, column, end, out), "</text>\n");
        column = end;
    }
    return out;
}

} // namespace

std::size_t FormatSvgRow(const Cell* cells, int written, std::uint64_t number, bool ice, char* out)
{
    DrawnRow drawn;
    DrawRow(cells, written, ice, drawn);
    const std::uint64_t top = number * SvgCellHeight;
    Piece topPiece{}, baseline{};
    topPiece.Length = static_cast<std::uint8_t>(
        PutText(PutText(PutText(topPiece.Bytes, "\" y=\""), DecimalOf(top).View()), "\" width=\"") - topPiece.Bytes);
    char* baselineEnd = PutText(PutText(baseline.Bytes, "\" y=\""), DecimalOf(top + BaselineUnits).View());
    baseline.Length = static_cast<std::uint8_t>(
        PutText(PutText(baselineEnd, BaselineFraction), "\" textLength=\"") - baseline.Bytes);
    char* const start = out;
    out = PutRects(drawn.Backgrounds.data(), written, ScreenBackground, topPiece, out);
    out = PutRects(drawn.Blocks.data(), written, NoBlock, topPiece, out);
    out = PutTexts(drawn.Text.data(), written, baseline, out);
    return static_cast<std::size_t>(out - start);
}

std::size_t SvgStartRoom(const ScreenFrame& frame)
{
    return HoldsRows(frame) ? 0 : ImageStartRoom(frame, frame.Rows);
}

std::size_t SvgEndRoom(const ScreenFrame& frame)
{
    return (HoldsRows(frame) ? ImageStartRoom(frame, MostRows) : 0) + ImageEnd.size();
}

void PrepareSvg(const ScreenFrame&, FormMemory& memory)
{
    // Made whether or not the rows are known yet, as the frame may be told
    // them after this.
    memory.Held = std::make_shared<std::string>();
}

void WriteSvgStart(OutputStream& output, const ScreenFrame& frame)
{
    if (!HoldsRows(frame))
        WriteImageStart(output, frame, frame.Rows);
}

std::size_t WriteSvgRow(const ScreenRow& row, const ScreenFrame& frame, FormMemory& memory, char* out)
{
    std::size_t length = FormatSvgRow(row.Cells, row.Written, memory.RowsMade++, frame.Style.Ice, out);
    if (!HoldsRows(frame))
        return length;
    // What a copy of the layout held beyond this memory's own is dropped.
    memory.Held->resize(memory.HeldLength);
    memory.Held->append(out, length);
    memory.HeldLength += length;
    return 0;
}

void WriteSvgEnd(OutputStream& output, const ScreenFrame& frame, FormMemory& memory)
{
    if (HoldsRows(frame)) {
        WriteImageStart(output, frame, memory.RowsMade);
        WriteOutput(output, memory.Held->data(), memory.HeldLength);
    }
    Write(output, ImageEnd);
    memory.RowsMade = 0;
    memory.HeldLength = 0;
}

} // namespace at2ansi
