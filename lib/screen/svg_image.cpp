#include "svg_image.hpp"

#include "../conversion/colours.hpp"
#include "../streams/output_stream.hpp"
#include "glyphs.hpp"
#include "html_page.hpp"

#include <array>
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
text { white-space: pre; }
.k { animation: k 1s step-end infinite; }
@keyframes k { 50% { fill-opacity: 0; } }
@media (prefers-reduced-motion: reduce) { .k { animation: none; } }
</style>
)";

constexpr std::string_view ImageEnd = "</svg>\n";

// A colour of the VGA palette as "#rrggbb".
using SvgColour = std::array<char, 7>;

constexpr std::array<SvgColour, 16> SvgColours = [] {
    constexpr std::string_view digits = "0123456789abcdef";
    std::array<SvgColour, 16> colours{};
    for (int colour = 0; colour < 16; ++colour) {
        colours[colour][0] = '#';
        for (int place = 0; place < 6; ++place)
            colours[colour][1 + place] = digits[VgaPalette[colour] >> (20 - 4 * place) & 15];
    }
    return colours;
}();

constexpr std::string_view ColourText(int colour)
{
    return {SvgColours[colour].data(), SvgColours[colour].size()};
}

// The screen's own background, which one rectangle of the image's size
// lays under every row.
constexpr int ScreenBackground = PcDefaultColours.BackgroundIndex;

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

char* PutNumber(char* out, std::uint64_t number)
{
    return PutText(out, DecimalOf(number).View());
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
    put(ImageStyle);
    put("<rect");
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

// A cell as the image draws it: its background and blink as they show,
// and its character, or a space where nothing of it shows. A full block
// shows as the page shows it, on a background of its own colour; text in
// the colour of its background shows nothing but the background, and is not
// drawn, so that no glyph reaches past the background it would hide in.
Cell Drawn(const Cell& cell, bool ice)
{
    Cell drawn = PageCellShown(cell, ice);
    ShownColours shown = ShownWithIce(drawn.Background, drawn.Blink, ice);
    drawn.Background = static_cast<std::uint8_t>(shown.Background);
    drawn.Blink = shown.Blink;
    drawn.Char = drawn.Foreground == drawn.Background || drawn.Char == 0 ? ' ' : drawn.Char;
    return drawn;
}

// Whether two drawn cells' characters can share a run of text.
bool SameText(const Cell& a, const Cell& b)
{
    return a.Foreground == b.Foreground && a.Blink == b.Blink;
}

// A rectangle for each run of one background but the screen's own.
char* PutBackgrounds(const Cell* cells, int written, std::string_view y, char* out)
{
    for (int column = 0; column < written;) {
        int end = column + 1;
        while (end < written && cells[end].Background == cells[column].Background)
            ++end;
        if (cells[column].Background != ScreenBackground) {
            out = PutNumber(PutText(out, "<rect x=\""), static_cast<std::uint64_t>(column) * SvgCellWidth);
            out = PutText(PutText(PutText(out, "\" y=\""), y), "\" width=\"");
            out = PutNumber(out, static_cast<std::uint64_t>(end - column) * SvgCellWidth);
            out = PutText(PutText(PutText(out, "\" height=\"16\" fill=\""), ColourText(cells[column].Background)), "\"/>\n");
        }
        column = end;
    }
    return out;
}

// A run of text for each stretch of characters in one foreground and
// blink, from its first drawn character to its last; spaces between them
// take either colour.
char* PutTexts(const Cell* cells, int written, std::string_view y, char* out)
{
    const GlyphTable& glyphs = HtmlGlyphs();
    bool opened = false;
    for (int column = 0; column < written;) {
        if (cells[column].Char == ' ') {
            ++column;
            continue;
        }
        int end = column + 1; // past the run's last drawn character
        for (int at = end; at < written && (cells[at].Char == ' ' || SameText(cells[at], cells[column])); ++at)
            end = cells[at].Char == ' ' ? end : at + 1;
        if (!opened)
            out = PutText(PutText(PutText(out, "<text y=\""), y), "\">");
        opened = true;
        out = PutNumber(PutText(out, "<tspan x=\""), static_cast<std::uint64_t>(column) * SvgCellWidth);
        out = PutNumber(PutText(out, "\" textLength=\""), static_cast<std::uint64_t>(end - column) * SvgCellWidth);
        out = PutText(out, "\" lengthAdjust=\"spacingAndGlyphs");
        out = PutText(PutText(PutText(out, "\" fill=\""), ColourText(cells[column].Foreground)), "\"");
        if (cells[column].Blink)
            out = PutText(out, " class=\"k\"");
        *out++ = '>';
        for (int at = column; at < end; ++at)
            out = PutGlyph(glyphs[cells[at].Char], out);
        out = PutText(out, "</tspan>");
        column = end;
    }
    return opened ? PutText(out, "</text>\n") : out;
}

} // namespace

std::size_t FormatSvgRow(const Cell* cells, int written, std::uint64_t number, bool ice, char* out)
{
    std::array<Cell, WidestScreen> drawn;
    for (int column = 0; column < written; ++column)
        drawn[column] = Drawn(cells[column], ice);
    const std::uint64_t top = number * SvgCellHeight;
    char* const start = out;
    out = PutBackgrounds(drawn.data(), written, DecimalOf(top).View(), out);
    char baseline[sizeof(Decimal::Digits) + 4];
    char* baselineEnd = PutText(PutText(baseline, DecimalOf(top + BaselineUnits).View()), BaselineFraction);
    out = PutTexts(drawn.data(), written, {baseline, static_cast<std::size_t>(baselineEnd - baseline)}, out);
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
