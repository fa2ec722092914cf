// The SVG image's row writer and frame, on small rows whose whole text is
// known, and on the widest rows a screen can hand it.
#include "lib/screen/forms.hpp"
#include "lib/screen/html_page.hpp"
#include "lib/screen/svg_image.hpp"
#include "lib/streams/output_stream.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace at2ansi {
namespace {

// Light grey on black without blink is what the expected rows draw with no rectangle and no span,
// so cells made here add bare text only.
Cell Grey(unsigned char c)
{
    return {c, 7, 0, false};
}

// Formats one row as a caller would. The row writer gets a bare pointer and no size, so the string
// is first made as large as SvgRowRoom asks, then cut to the length returned. Comparing the result
// therefore also checks that length.
std::string SvgRow(std::vector<Cell> cells, std::uint64_t number = 0, bool ice = false)
{
    std::string text(SvgRowRoom(static_cast<int>(cells.size())), '\0');
    text.resize(FormatSvgRow(cells.data(), static_cast<int>(cells.size()), number, ice, text.data()));
    return text;
}

TEST(SvgRows, DrawEachRunOfOneBackgroundAsOneRectangleAndEachRunOfTextAsOneSpan)
{
    struct Case {
        const char* What;
        std::vector<Cell> Cells;
        // Counts from zero and sets the height at which the row lies: row 2 has its top at 2 * 16
        // = 32 and its text's baseline at 32 + 12.75 = 44.75.
        std::uint64_t Number;
        // Decides what a cell's blink flag means. For {'x', 14, 4, true}, false keeps background 4
        // and gives the text the blinking class k; true drops k and turns the background into 4 +
        // 8 = 12, the bright #f55.
        bool Ice;
        // The exact bytes: background rectangles first, then those of full blocks, then text, so
        // that later elements lie on top. Each element ends in a newline, and a row with nothing
        // to show is empty.
        std::string Row;
    };
    // Column 0 holds a, columns 1 to 48 are blank and column 49 holds b. That is the 48 blanks
    // that split the text, so b starts anew at x = 49 * 8 = 392.
    std::vector<Cell> apart(2 + 48, Grey(' '));
    apart.front() = Grey('a');
    apart.back() = Grey('b');
    // Dropping b and overwriting the last blank leaves 47 blanks, one too few to split. The single
    // text covers 49 cells, hence its textLength of 392.
    std::vector<Cell> near = apart;
    near.pop_back();
    near.back() = Grey('b');
    // Text, 47 blanks, text, 60 blanks and text: the stretch is found past
    // the shorter run of blanks, whichever cell is looked at first.
    std::vector<Cell> both = near;
    both.insert(both.end(), 60, Grey(' '));
    both.push_back(Grey('c'));
    // Cells are 8 wide and 16 high. A solid full block, 0xDB, is drawn as a rectangle in its
    // foreground colour, and its own background is ignored: {0xDB, 0, 3, false} draws nothing,
    // being black on the black screen. Inside a wider run, such a block leaves the background
    // rectangle whole and becomes a space in the text. One whose foreground equals the run's
    // background, like the last cell of the run 40 wide, needs no rectangle. Only a block that
    // really blinks is written as a glyph.
    const Case cases[] = {
        {"grey on black needs no rectangle and no span", {Grey('h'), Grey('i')}, 0, false,
         R"(<text x="0" y="12.75" textLength="16" lengthAdjust="spacingAndGlyphs">hi</text>)"
         "\n"},
        {"a blank row draws nothing", {Grey(' '), Grey(0), {' ', 12, 0, true}}, 5, false, ""},
        {"one background run, two foregrounds, at row 2",
         {{'a', 15, 1, false}, {'b', 15, 1, false}, {'c', 4, 1, false}, Grey('d')}, 2, false,
         R"(<rect x="0" y="32" width="24" height="16" fill="#00a"/>)"
         "\n"
         R"(<text x="0" y="44.75" textLength="32" lengthAdjust="spacingAndGlyphs">)"
         R"(<tspan class="f15">ab</tspan><tspan class="f4">c</tspan>d</text>)"
         "\n"},
        {"blanks of any colour join a run, and leading and trailing ones are left out",
         {Grey(' '), {'a', 2, 0, false}, {' ', 9, 3, false}, {'b', 2, 3, false}, {' ', 5, 0, false}}, 0, false,
         R"(<rect x="16" y="0" width="16" height="16" fill="#0aa"/>)"
         "\n"
         R"(<text x="8" y="12.75" textLength="24" lengthAdjust="spacingAndGlyphs"><tspan class="f2">a b</tspan></text>)"
         "\n"},
        {"a long stretch of blanks starts a text of its own", apart, 0, false,
         R"(<text x="0" y="12.75" textLength="8" lengthAdjust="spacingAndGlyphs">a</text>)"
         "\n"
         R"(<text x="392" y="12.75" textLength="8" lengthAdjust="spacingAndGlyphs">b</text>)"
         "\n"},
        {"a shorter one is written as spaces", near, 0, false,
         R"(<text x="0" y="12.75" textLength="392" lengthAdjust="spacingAndGlyphs">a)" + std::string(47, ' ') +
             "b</text>\n"},
        {"a shorter one and a long one", both, 0, false,
         R"(<text x="0" y="12.75" textLength="392" lengthAdjust="spacingAndGlyphs">a)" + std::string(47, ' ') +
             "b</text>\n"
             R"(<text x="872" y="12.75" textLength="8" lengthAdjust="spacingAndGlyphs">c</text>)"
             "\n"},
        {"blinking text blinks", {{'x', 14, 4, true}}, 0, false,
         R"(<rect x="0" y="0" width="8" height="16" fill="#a00"/>)"
         "\n"
         R"(<text x="0" y="12.75" textLength="8" lengthAdjust="spacingAndGlyphs"><tspan class="f14 k">x</tspan></text>)"
         "\n"},
        {"under iCE it shows steady on the bright background", {{'x', 14, 4, true}}, 0, true,
         R"(<rect x="0" y="0" width="8" height="16" fill="#f55"/>)"
         "\n"
         R"(<text x="0" y="12.75" textLength="8" lengthAdjust="spacingAndGlyphs"><tspan class="f14">x</tspan></text>)"
         "\n"},
        {"full blocks and text in its background's colour are background alone",
         {{0xDB, 1, 0, false}, {0xDB, 1, 0, false}, {'q', 2, 2, false}, {0xDB, 0, 3, false}}, 0, false,
         R"(<rect x="16" y="0" width="8" height="16" fill="#0a0"/>)"
         "\n"
         R"(<rect x="0" y="0" width="16" height="16" fill="#00a"/>)"
         "\n"},
        {"a full block lies on its run of backgrounds, which it does not split",
         {{'a', 15, 1, false}, {0xDB, 4, 6, false}, {0xDB, 4, 2, false}, {'b', 15, 1, false}, {0xDB, 1, 0, false}}, 0,
         false,
         R"(<rect x="0" y="0" width="40" height="16" fill="#00a"/>)"
         "\n"
         R"(<rect x="8" y="0" width="16" height="16" fill="#a00"/>)"
         "\n"
         R"(<text x="0" y="12.75" textLength="32" lengthAdjust="spacingAndGlyphs"><tspan class="f15">a  b</tspan></text>)"
         "\n"},
        {"under iCE a blinking block is solid too", {{0xDB, 12, 1, true}, {0xDB, 0, 5, true}}, 0, true,
         R"(<rect x="0" y="0" width="8" height="16" fill="#f55"/>)"
         "\n"},
        {"a blinking block keeps its background to blink on", {{0xDB, 4, 2, true}}, 0, false,
         R"(<rect x="0" y="0" width="8" height="16" fill="#0a0"/>)"
         "\n"
         "<text x=\"0\" y=\"12.75\" textLength=\"8\" lengthAdjust=\"spacingAndGlyphs\"><tspan class=\"f4 k\">\u2588</tspan></text>\n"},
    };
    // EXPECT_EQ lets the remaining cases run after a mismatch, and What tells which one failed.
    for (const Case& c : cases)
        EXPECT_EQ(SvgRow(c.Cells, c.Number, c.Ice), c.Row) << c.What;
}

TEST(SvgRows, WriteMarkupAndControlCharactersAsText)
{
    // The literal gives 24 cells and the two pushed after it make 26, hence the textLength of 26 *
    // 8 = 208. Double quotes stay as they are, since they need escaping only inside attributes.
    std::vector<Cell> cells;
    for (unsigned char c : std::string_view("<a href=\"x\">&amp;]]>'\x01\x7f\xff"))
        cells.push_back(Grey(c));
    // A zero character has to be added by hand, because a string_view made from a literal stops at
    // the first zero byte.
    cells.push_back(Grey(0));
    // Trailing blanks are left out of a row, so something visible must follow the zero for it to
    // appear as a space.
    cells.push_back(Grey('z'));
    EXPECT_EQ(SvgRow(cells),
              "<text x=\"0\" y=\"12.75\" textLength=\"208\" lengthAdjust=\"spacingAndGlyphs\">"
              "&lt;a href=\"x\"&gt;&amp;amp;]]&gt;'\u263a\u2302\u00a0 z</text>\n");
}

// Each cell a run of background and of text of its own, blinking, with
// the longest glyph, at the largest row number whose top can be named.
std::vector<Cell> BusiestRow(int width)
{
    std::vector<Cell> cells;
    // Even columns have foreground 8 on background 1 and odd ones 9 on 2. Neighbours thus differ
    // in both colours and nothing can be merged. The ampersand grows to the five bytes of its
    // entity.
    for (int column = 0; column < width; ++column)
        cells.push_back({'&', static_cast<std::uint8_t>(8 + column % 2), static_cast<std::uint8_t>(1 + column % 2), true});
    return cells;
}

TEST(SvgRows, TheBusiestRowOfEveryWidthKeepsWithinItsRoom)
{
    // The division keeps the top from overflowing, and the 1 taken off leaves space for the row's
    // bottom as well. With cells 16 high the top is 2^64 - 32, a number of twenty digits, the most
    // that 64 bits can need.
    constexpr std::uint64_t LastRow = std::numeric_limits<std::uint64_t>::max() / SvgCellHeight - 1;
    // The number of digits in x and textLength grows with the width, so a room that is enough at
    // one width proves nothing about the next.
    for (int width = 1; width <= WidestScreen; ++width) {
        std::vector<Cell> cells = BusiestRow(width);
        // The eight spare bytes let a row that slightly exceeds its room be reported by the check
        // below instead of being written past the string.
        std::string text(SvgRowRoom(width) + 8, '\0');
        std::size_t length = FormatSvgRow(cells.data(), width, LastRow, false, text.data());
        // PutGlyph writes eight bytes wherever it puts a glyph: those must lie in the room too.
        EXPECT_LE(length + 8, SvgRowRoom(width)) << "width " << width;
    }
}

// The output stream's sink. The context is the std::string to fill, and returning the full size
// reports that nothing was left over. The error argument stays untouched because appending has no
// error to report.
std::size_t Append(void* context, const char* data, std::size_t size, int&)
{
    static_cast<std::string*>(context)->append(data, size);
    return size;
}

// The image of `rows` made through the table's row, as the layout makes it:
// start, rows and end, each row in room of its own.
std::string ImageOf(ScreenFrame frame, const std::vector<std::vector<Cell>>& rows)
{
    const Form& form = FormOf(FormName::SvgImage);
    std::string image;
    FailureLatch latch;
    // Far smaller than the start or a row with text, so the stream must cope with pieces larger
    // than its own block.
    char block[64];
    OutputStream output = SinkOutput({Append, &image}, block, sizeof block, latch);
    FormMemory memory;
    // Prepare comes before any writing, and the same memory then goes to every row and to the end,
    // which lets rows be held between calls.
    form.Prepare(frame, memory);
    form.WriteStart(output, frame);
    // Without draining, bytes still in the block would be missing from image.size(). The start
    // must fill its room exactly, whereas the end has only an upper bound.
    DrainOutput(output);
    EXPECT_EQ(image.size(), form.StartRoom(frame));
    std::uint64_t number = 0;
    for (const std::vector<Cell>& cells : rows) {
        // Room is for the frame's full width even when the row has fewer cells. It is gone after
        // this pass, so neither the stream nor the form's memory may keep a pointer into it.
        std::string room(form.RowRoom(frame.Width), '\0');
        // Passed beside the width because the vector may be shorter: a row of two cells in a frame
        // of 80 must not be read beyond its second cell.
        const int written = static_cast<int>(cells.size());
        WriteOutput(output, room.data(), form.WriteRow({cells.data(), frame.Width, written, number++}, frame, memory, room.data()));
    }
    DrainOutput(output);
    const std::size_t beforeEnd = image.size();
    // Held rows come out with the end, so their length is added to its room. It is read before
    // WriteEnd, which is given the same memory and may change it.
    const std::size_t endRoom = form.EndRoom(frame) + memory.HeldLength;
    form.WriteEnd(output, frame, memory);
    DrainOutput(output);
    EXPECT_LE(image.size() - beforeEnd, endRoom);
    return image;
}

TEST(SvgImage, StartsWithTheScreensSizeAndTitleWhetherItsRowsAreKnownFirstOrHeld)
{
    struct Case {
        int Width;
        std::vector<std::vector<Cell>> Rows;
        PageCredits Credits;
        const char* StartTag;
    };
    // Two cells are enough to bring in an escaped character, a background and blinking, and they
    // leave the row shorter than the 80 columns of the first case.
    const std::vector<Cell> row = {Grey('&'), {'x', 1, 4, true}};
    // Sizes are in pixels: 80 columns by 25 rows give 640 by 400. The last case has the greatest
    // width and no rows at all, so its height is 0.
    const Case cases[] = {
        {80, std::vector<std::vector<Cell>>(25, row), {},
         R"(<svg xmlns="http://www.w3.org/2000/svg" width="640" height="400" viewBox="0 0 640 400")"},
        {1, {{Grey('a')}}, {},
         R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="16" viewBox="0 0 8 16")"},
        {WidestScreen, {}, {PageTitle("\"A\" & <B>"), PageTitle("IBM VGA")},
         R"(<svg xmlns="http://www.w3.org/2000/svg" width="8000" height="0" viewBox="0 0 8000 0")"},
    };
    // PageTitle escapes the text before it enters the frame, and the image must then carry it
    // unchanged. Escaping it again would turn &lt; into &amp;lt;.
    const std::string title = PageTitle("</title><script>&\x01\xff\"x\"");
    EXPECT_EQ(title, "&lt;/title&gt;&lt;script&gt;&amp;\uFFFD\uFFFD&quot;x&quot;");
    for (const Case& c : cases) {
        ScreenFrame frame{c.Width, c.Rows.size(), title, c.Credits, {}};
        const std::string image = ImageOf(frame, c.Rows);
        // Searching backwards from position 0 can match only at the very start, so this is a test
        // for a prefix.
        EXPECT_EQ(image.rfind(c.StartTag, 0), 0u) << image;
        EXPECT_NE(image.find("<title>" + title + "</title>\n"), std::string::npos);
        const std::string_view tag = c.StartTag;
        // Cuts the width and height attributes out of the expected tag, so the background
        // rectangle is held to the same size as the image.
        const std::string_view size = tag.substr(tag.find(" width"), tag.find(" viewBox") - tag.find(" width"));
        EXPECT_NE(image.find("<rect" + std::string(size) + " fill=\"#000\"/>\n"), std::string::npos)
            << "the screen's background";
        // Only the last case names an author. The closing bracket in the expected text also fixes
        // the credits as the last attributes of their tag.
        if (!c.Credits.Author.empty()) {
            EXPECT_NE(image.find(" data-author=\"&quot;A&quot; &amp; &lt;B&gt;\" data-font=\"IBM VGA\">"),
                      std::string::npos);
        }
        EXPECT_EQ(image.substr(image.size() - 7), "</svg>\n");
        // Rows not known before the first are held, and the image is the same.
        frame.Rows = 0;
        // Zero stands for a count not yet known. The opening tag names the height, which then
        // depends on the number of rows that arrive, yet the bytes must not differ.
        EXPECT_EQ(ImageOf(frame, c.Rows), image);
    }
}

} // namespace
} // namespace at2ansi
