// The laid-out forms through the public interfaces: in pieces of every size
// they give the same bytes as the whole text, and rows for terminals show,
// in a terminal emulator we did not write, the cells of the layout's grid.
#include "random_screen.hpp"

#include "lib/screen/layout.hpp"
#include "lib/streams/input_stream.hpp"
#include "lib/streams/output_stream.hpp"

#include <at2ansi/at2ansi.h>
#include <at2ansi/at2ansi.hpp>

#include <gtest/gtest.h>

extern "C" {
#include <vterm.h>
}

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace at2ansi {
namespace {

struct Form {
    const char* Name;
    Options Choices;
};

const Form Forms[] = {
    {"Rows", {.Width = 80}},
    {"RowsUtf8Vga", {.Utf8 = true, .Vga = true, .Width = 80}},
    {"RowsIce", {.Ice = true, .Width = 40}},
    {"Page", {.Html = true}},
    {"PageIceWide", {.Html = true, .Ice = true, .Width = 132}},
    {"AtSignText", {.Reverse = true}},
    {"AtSignTextUtf8Narrow", {.Utf8 = true, .Width = 7, .Reverse = true}},
    // Held until Finish in pieces, counted first whole.
    {"Image", {.Svg = true}},
    {"ImageIceNarrow", {.Ice = true, .Width = 7, .Svg = true}},
};

TEST(LaidOutForms, PiecesOfEverySizeGiveTheSameBytes)
{
    for (const Form& form : Forms) {
        for (unsigned seed = 0; seed < 4; ++seed) {
            std::string text = RandomScreen(seed, 1500);
            std::string whole = Convert(text, form.Choices);
            for (std::size_t piece : {1, 2, 3, 4, 5, 7, 64, 1000}) {
                Converter converter(form.Choices);
                std::string converted;
                for (std::size_t at = 0; at < text.size(); at += piece)
                    converter.ConvertPiece(std::string_view(text).substr(at, piece), converted);
                converter.Finish(converted);
                ASSERT_EQ(converted, whole) << form.Name << ", seed " << seed << ", pieces of " << piece;
            }
        }
    }
}

TEST(LaidOutForms, ACtrlZEndsTheTextInPiecesToo)
{
    // The first Ctrl-Z is read as a code's character, and passes as one.
    std::string text = RandomScreen(9, 300) + "@1\x1a" + RandomScreen(10, 40) + "\x1a" + RandomScreen(11, 300);
    for (const Form& form : Forms) {
        std::string whole = Convert(text, form.Choices);
        EXPECT_EQ(whole, Convert(text.substr(0, text.rfind('\x1a')), form.Choices)) << form.Name;
        for (std::size_t piece = 1; piece <= 9; ++piece) {
            Converter converter(form.Choices);
            std::string converted;
            for (std::size_t at = 0; at < text.size(); at += piece)
                converter.ConvertPiece(std::string_view(text).substr(at, piece), converted);
            converter.Finish(converted);
            ASSERT_EQ(converted, whole) << form.Name << ", pieces of " << piece;
        }
    }
}

TEST(LaidOutForms, AConverterServesTheNextTextAfterFinishing)
{
    Converter converter({.Html = true, .Title = "t"});
    std::string first, second;
    converter.ConvertPiece("@1F@one\x1b[5;5H", first);
    converter.Finish(first);
    converter.ConvertPiece("two", second);
    converter.Finish(second);
    EXPECT_EQ(second, Convert("two", {.Html = true, .Title = "t"}));
    // An image's rows and their count start again with the next text.
    Converter image({.Svg = true});
    std::string tall, short_;
    image.ConvertPiece("one\r\ntwo\r\nthree", tall);
    image.Finish(tall);
    image.ConvertPiece("four", short_);
    image.Finish(short_);
    EXPECT_EQ(short_, Convert("four", {.Svg = true}));
    EXPECT_NE(short_.find(" height=\"16\" "), std::string::npos) << short_;
}

// An image's rows are held until Finish, and a sink that throws there
// leaves them held: the next Finish writes the whole image.
TEST(LaidOutForms, AnImageWhoseSinkThrowsAtTheEndIsWrittenWholeNextTime)
{
    // Long enough to reach the sink in more than one stretch of the converter's block.
    const std::string first = RandomScreen(3, 30000), second = RandomScreen(4, 30000);
    for (int throwOn : {1, 2}) {
        Converter converter({.Svg = true});
        std::string held;
        converter.ConvertPiece(first, held);
        converter.ConvertPiece(second, held);
        EXPECT_EQ(held, "") << "nothing of an image comes before its end";
        std::string thrown;
        int calls = 0;
        auto full = [&](std::string_view text) {
            if (++calls == throwOn)
                throw std::runtime_error("the sink is full");
            thrown.append(text);
        };
        EXPECT_THROW(converter.Finish(full), std::runtime_error) << throwOn;
        std::string image;
        converter.Finish(image);
        EXPECT_EQ(image, Convert(first + second, {.Svg = true})) << "thrown on call " << throwOn;
    }
}

// A page and an image are two forms of one screen: asking for both is refused.
TEST(LaidOutForms, EveryInterfaceRefusesBothAPageAndAnImage)
{
    const Options both{.Html = true, .Svg = true};
    EXPECT_THROW(Convert("x", both), std::invalid_argument);
    EXPECT_THROW(Converter{both}, std::invalid_argument);
    at2ansi_converter* converter = nullptr;
    EXPECT_EQ(at2ansi_open(AT2ANSI_HTML | AT2ANSI_SVG, 80, &converter), AT2ANSI_BAD_ARGUMENT);
    EXPECT_EQ(converter, nullptr);
    EXPECT_EQ(at2ansi_new(AT2ANSI_HTML | AT2ANSI_SVG), nullptr);
    EXPECT_EQ(at2ansi_open(AT2ANSI_SVG | AT2ANSI_SAUCE, 80, &converter), AT2ANSI_BAD_ARGUMENT);
}

int CollectC(void* context, const char* data, std::size_t size)
{
    static_cast<std::string*>(context)->append(data, size);
    return 0;
}

// A screen wider than the widest is refused, never narrowed, with one
// message that says what is allowed.
TEST(LaidOutForms, EveryInterfaceRefusesAScreenWiderThanAnyAlike)
{
    const std::string range = "the width must be 1 to 1000 columns";
    EXPECT_EQ(at2ansi_error_message(AT2ANSI_BAD_WIDTH), range);
    EXPECT_EQ(WidestScreen, AT2ANSI_WIDEST_SCREEN);
    for (unsigned width : {unsigned{WidestScreen} + 1, 4294967295u}) {
        for (bool html : {false, true}) {
            at2ansi_converter* converter = nullptr;
            EXPECT_EQ(at2ansi_open(html ? AT2ANSI_HTML : 0, width, &converter), AT2ANSI_BAD_WIDTH) << width;
            EXPECT_EQ(converter, nullptr);
            const Options options{.Html = html, .Width = width};
            try {
                Convert("x", options);
                ADD_FAILURE() << "Convert took a width of " << width;
            } catch (const std::invalid_argument& refusal) {
                EXPECT_EQ(refusal.what(), range);
            }
            EXPECT_THROW(Converter{options}, std::invalid_argument) << width;
        }
    }
    at2ansi_converter* widest = nullptr;
    EXPECT_EQ(at2ansi_open(0, WidestScreen, &widest), AT2ANSI_OK);
    at2ansi_free(widest);
    const std::string row(WidestScreen, 'x');
    EXPECT_EQ(Convert(row, {.Width = WidestScreen}), row + "\r\n");
}

// RowsOnly counts the rows that the screen it lays out writes, whatever
// form would write them, and writes nothing, in pieces as in one; so through
// the C interface. Where there is no screen to count, or the options ask for
// output as well, it is refused.
TEST(LaidOutForms, RowsOnlyCountsTheScreensRowsAndWritesNothing)
{
    const std::string text = RandomScreen(9, 20000);
    const Options laidOut[] = {{.Html = true}, {.Svg = true}, {.Ice = true, .Width = 1}, {.Width = 132}};
    for (const Options& form : laidOut) {
        Converter written(form);
        written.ConvertPiece(text, [](std::string_view) {});
        written.Finish([](std::string_view) {});
        ASSERT_GT(written.RowsWritten(), 10u) << form.Width;
        Options counting = form;
        counting.RowsOnly = true;
        Converter counter(counting);
        std::string converted;
        for (std::size_t at = 0; at < text.size(); at += 777)
            counter.ConvertPiece(std::string_view(text).substr(at, 777), converted);
        counter.Finish(converted);
        EXPECT_EQ(converted, "") << form.Width;
        EXPECT_EQ(counter.RowsWritten(), written.RowsWritten()) << form.Width;
        EXPECT_EQ(Convert(text, counting), "") << form.Width;
    }
    const Options refused[] = {{.RowsOnly = true},
                               {.Html = true, .Reverse = true, .RowsOnly = true},
                               {.Width = 80, .AppendSauce = true, .RowsOnly = true}};
    for (const Options& options : refused)
        EXPECT_THROW(Converter{options}, std::invalid_argument);

    at2ansi_converter* converter = nullptr;
    ASSERT_EQ(at2ansi_open(AT2ANSI_SVG | AT2ANSI_ROWS_ONLY, 0, &converter), AT2ANSI_OK);
    std::string viaC;
    ASSERT_EQ(at2ansi_convert(converter, text.data(), text.size(), CollectC, &viaC), AT2ANSI_OK);
    ASSERT_EQ(at2ansi_finish(converter, CollectC, &viaC), AT2ANSI_OK);
    EXPECT_EQ(viaC, "");
    Converter image({.Svg = true});
    image.ConvertPiece(text, [](std::string_view) {});
    image.Finish([](std::string_view) {});
    EXPECT_EQ(at2ansi_rows_written(converter), image.RowsWritten());
    at2ansi_free(converter);
    for (unsigned flags : {0u, AT2ANSI_REVERSE | AT2ANSI_HTML, AT2ANSI_SAUCE})
        EXPECT_EQ(at2ansi_open(flags | AT2ANSI_ROWS_ONLY, flags == AT2ANSI_SAUCE ? 80 : 0, &converter), AT2ANSI_BAD_ARGUMENT)
            << flags;
    EXPECT_EQ(at2ansi_new(AT2ANSI_ROWS_ONLY), nullptr);
}

// An image told its rows beforehand, as the command counts them with a page
// of the same screen first, is written as it comes, and is the image that
// Convert makes; so through the C interface.
TEST(LaidOutForms, AnImageToldItsRowsIsWrittenAsItComes)
{
    const std::string text = RandomScreen(5, 30000);
    Converter page({.Html = true});
    page.ConvertPiece(text, [](std::string_view) {});
    page.Finish([](std::string_view) {});
    Options told{.Svg = true};
    told.ImageRows = page.RowsWritten();
    EXPECT_GT(told.ImageRows, 25u);
    Converter image(told);
    std::string written;
    image.ConvertPiece(text, written);
    EXPECT_FALSE(written.empty()) << "no row is held";
    image.Finish(written);
    EXPECT_EQ(written, Convert(text, {.Svg = true}));
    EXPECT_EQ(image.RowsWritten(), told.ImageRows);

    at2ansi_converter* converter = nullptr;
    ASSERT_EQ(at2ansi_open(AT2ANSI_SVG, 0, &converter), AT2ANSI_OK);
    EXPECT_EQ(at2ansi_set_image_rows(converter, told.ImageRows), AT2ANSI_OK);
    std::string viaC;
    ASSERT_EQ(at2ansi_convert(converter, text.data(), text.size(), CollectC, &viaC), AT2ANSI_OK);
    EXPECT_FALSE(viaC.empty()) << "no row is held";
    EXPECT_EQ(at2ansi_set_image_rows(converter, 1), AT2ANSI_BAD_ARGUMENT) << "too late for this text";
    ASSERT_EQ(at2ansi_finish(converter, CollectC, &viaC), AT2ANSI_OK);
    EXPECT_EQ(viaC, written);
    EXPECT_EQ(at2ansi_rows_written(converter), told.ImageRows);
    at2ansi_free(converter);
    EXPECT_EQ(at2ansi_rows_written(nullptr), 0u);
    EXPECT_EQ(at2ansi_set_image_rows(nullptr, 1), AT2ANSI_NULL_ARGUMENT);
}

TEST(LaidOutForms, TheCInterfaceTakesTheFlagsAndAWidth)
{
    at2ansi_converter* converter = nullptr;
    EXPECT_EQ(at2ansi_open(AT2ANSI_HTML, 1001, &converter), AT2ANSI_BAD_WIDTH);
    EXPECT_EQ(converter, nullptr);
    EXPECT_EQ(at2ansi_open(256u, 80, &converter), AT2ANSI_BAD_ARGUMENT);
    EXPECT_EQ(at2ansi_open(0, 80, nullptr), AT2ANSI_NULL_ARGUMENT);
    // At-sign text is a DOS file, which a record may follow, whatever its input.
    EXPECT_EQ(at2ansi_open(AT2ANSI_UTF8 | AT2ANSI_SAUCE, 0, &converter), AT2ANSI_BAD_ARGUMENT);
    ASSERT_EQ(at2ansi_open(AT2ANSI_REVERSE | AT2ANSI_UTF8 | AT2ANSI_SAUCE, 0, &converter), AT2ANSI_OK);
    at2ansi_free(converter);
    converter = nullptr;

    std::string text = RandomScreen(7, 3000);
    for (unsigned flags : {AT2ANSI_UTF8 | AT2ANSI_VGA, AT2ANSI_ICE, AT2ANSI_HTML, AT2ANSI_HTML | AT2ANSI_ICE, AT2ANSI_SVG,
                           AT2ANSI_SVG | AT2ANSI_ICE, AT2ANSI_REVERSE, AT2ANSI_REVERSE | AT2ANSI_UTF8}) {
        for (unsigned width : {0u, 1u, 80u, 1000u}) {
            if (width == 0 && (flags & (AT2ANSI_HTML | AT2ANSI_SVG | AT2ANSI_REVERSE)) == 0)
                continue;
            Options options{.Utf8 = (flags & AT2ANSI_UTF8) != 0, .Vga = (flags & AT2ANSI_VGA) != 0,
                            .Html = (flags & AT2ANSI_HTML) != 0, .Ice = (flags & AT2ANSI_ICE) != 0, .Width = width,
                            .Reverse = (flags & AT2ANSI_REVERSE) != 0, .Svg = (flags & AT2ANSI_SVG) != 0};
            ASSERT_EQ(at2ansi_open(flags, width, &converter), AT2ANSI_OK);
            std::string viaSink;
            ASSERT_EQ(at2ansi_convert(converter, text.data(), text.size(), CollectC, &viaSink), AT2ANSI_OK);
            ASSERT_EQ(at2ansi_finish(converter, CollectC, &viaSink), AT2ANSI_OK);
            EXPECT_EQ(viaSink, Convert(text, options)) << flags << " " << width;

            // Into buffers of exactly the size that at2ansi_bound asks for, in pieces.
            std::string intoBuffers;
            for (std::size_t at = 0; at < text.size(); at += 300) {
                std::size_t size = std::min<std::size_t>(300, text.size() - at), written = 0;
                std::vector<char> buffer(at2ansi_bound(converter, size));
                ASSERT_EQ(at2ansi_convert_into(converter, text.data() + at, size, buffer.data(), buffer.size(), &written),
                          AT2ANSI_OK);
                intoBuffers.append(buffer.data(), written);
            }
            std::vector<char> last(at2ansi_bound(converter, 0));
            std::size_t written = 0;
            ASSERT_EQ(at2ansi_finish_into(converter, last.data(), last.size(), &written), AT2ANSI_OK);
            intoBuffers.append(last.data(), written);
            EXPECT_EQ(intoBuffers, viaSink) << flags << " " << width;
            at2ansi_free(converter);
        }
    }
}

TEST(LaidOutForms, TheBoundCoversTheBlankRowsHeldBack)
{
    // The blank rows that scroll away are written only before the next row
    // that holds anything, which a short piece may bring many pieces later:
    // here 3000 of them, each a whole row of the page.
    const std::string pieces[] = {std::string(3000, '\n'), "x" + std::string(25, '\n')};
    at2ansi_converter* converter = nullptr;
    ASSERT_EQ(at2ansi_open(AT2ANSI_HTML, 1000, &converter), AT2ANSI_OK);
    std::string converted;
    for (const std::string& piece : pieces) {
        std::size_t bound = at2ansi_bound(converter, piece.size()), written = 0;
        // Room past the bound, so that a bound too small shows in the count, not in memory.
        std::vector<char> buffer(bound + (4 << 20));
        ASSERT_EQ(at2ansi_convert_into(converter, piece.data(), piece.size(), buffer.data(), bound, &written),
                  AT2ANSI_OK);
        EXPECT_LE(written, bound);
        converted.append(buffer.data(), written);
    }
    std::string rows = converted.substr(converted.find("<pre"));
    EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 3001);
    at2ansi_free(converter);
}

// The layout's own grid of a text, every row written.
struct Grid {
    std::vector<std::vector<Cell>> Rows;
};

void Collect(void* context, const Cell* cells, int width, int)
{
    static_cast<Grid*>(context)->Rows.emplace_back(cells, cells + width);
}

std::size_t Discard(void*, const char*, std::size_t size, int&)
{
    return size;
}

Grid GridOf(const std::string& text, int width)
{
    Grid grid;
    Screen screen = MakeScreen(width, {Collect, &grid});
    FailureLatch latch;
    InputStream input = MemoryInput(text.data(), text.size(), latch);
    OutputStream output = SinkOutput({Discard, nullptr}, nullptr, 0, latch);
    PlayStream(input, output, screen);
    ClearScreen(screen);
    return grid;
}

std::uint32_t RgbOf(const VTermColor& colour)
{
    return static_cast<std::uint32_t>(colour.rgb.red) << 16 | colour.rgb.green << 8 | colour.rgb.blue;
}

// Feeds the rows of a text to libvterm, a terminal `columns` wide and tall
// enough for all of them, in black on white as a stock xterm is, and checks
// every cell of the grid there: each in its own colours, none in the
// terminal's, blank rows and the ends of rows too.
void ExpectTerminalShowsGrid(const std::string& text, int columns, bool ice)
{
    Grid grid = GridOf(text, 80);
    int rows = static_cast<int>(grid.Rows.size()) + 1;
    std::unique_ptr<VTerm, decltype(&vterm_free)> term(vterm_new(rows, columns), vterm_free);
    vterm_set_utf8(term.get(), 1);
    VTermScreen* screen = vterm_obtain_screen(term.get());
    VTermColor black, white;
    vterm_color_rgb(&black, 0, 0, 0);
    vterm_color_rgb(&white, 255, 255, 255);
    vterm_state_set_default_colors(vterm_obtain_state(term.get()), &black, &white);
    vterm_screen_reset(screen, 1);
    std::string converted = Convert(text, {.Utf8 = true, .Vga = true, .Ice = ice, .Width = 80});
    vterm_input_write(term.get(), converted.data(), converted.size());

    const char32_t* glyphs = U" \u263A\u263B\u2665\u2666\u2663\u2660\u2022\u25D8\u25CB\u25D9\u2642\u2640\u266A\u266B\u263C"
                             U"\u25BA\u25C4\u2195\u203C\u00B6\u00A7\u25AC\u21A8\u2191\u2193\u2192\u2190\u221F\u2194\u25B2\u25BC";
    for (int row = 0; row < static_cast<int>(grid.Rows.size()); ++row) {
        for (int column = 0; column < 80; ++column) {
            const Cell& expected = grid.Rows[row][column];
            VTermScreenCell shown;
            vterm_screen_get_cell(screen, {row, column}, &shown);
            SCOPED_TRACE(testing::Message() << "row " << row << ", column " << column << ", width " << columns);
            std::uint32_t character = shown.chars[0] == 0 ? ' ' : shown.chars[0];
            if (expected.Char < 32) {
                ASSERT_EQ(character, static_cast<std::uint32_t>(glyphs[expected.Char]));
            } else if (expected.Char < 127) {
                ASSERT_EQ(character, expected.Char);
            }
            ASSERT_FALSE(VTERM_COLOR_IS_DEFAULT_BG(&shown.bg));
            ASSERT_EQ(RgbOf(shown.fg), VgaPalette[expected.Foreground]);
            ASSERT_EQ(RgbOf(shown.bg), VgaPalette[expected.Background + (ice && expected.Blink ? 8 : 0)]);
            ASSERT_EQ(shown.attrs.blink != 0, expected.Blink && !ice);
        }
    }
}

TEST(IceColours, NameTheBrightBackgroundInTheVgaStreamToo)
{
    EXPECT_EQ(Convert("@9E@x", {.Vga = true, .Ice = true}),
              "\x1b[0;38;2;170;170;170;48;2;0;0;0m\x1b[0;38;2;255;255;85;48;2;85;85;255mx\x1b[0m");
    // The sweep over long stretches, and a byte at a time, which takes the codes one by one.
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += std::string("@") + "0123456789ABCDEF"[i % 16] + "0123456789abcdef"[i * 7 % 16] + "@ab";
    for (bool utf8 : {false, true}) {
        Options options{.Utf8 = utf8, .Vga = true, .Ice = true};
        std::string whole = Convert(text, options);
        EXPECT_EQ(whole.find(";5;"), std::string::npos);
        Converter converter(options);
        std::string converted;
        for (char c : text)
            converter.ConvertPiece(std::string_view(&c, 1), converted);
        converter.Finish(converted);
        EXPECT_EQ(converted, whole);
    }
}

TEST(LaidOutForms, RowsShowTheGridInATerminalAsWideOrWider)
{
    ExpectTerminalShowsGrid("@1E@top\r\n\r\n\r\n@07@ short\r\n@4F@\r\n\r\nend", 80, false);
    for (unsigned seed = 0; seed < 20; ++seed)
        for (int columns : {80, 132})
            for (bool ice : {false, true})
                ExpectTerminalShowsGrid(RandomScreen(seed, 4000), columns, ice);
}

} // namespace
} // namespace at2ansi
