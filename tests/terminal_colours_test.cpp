// Feeds converted colour codes to a terminal emulator that we did not write
// and reads back the colours it shows.
#include <at2ansi/at2ansi.hpp>

#include <gtest/gtest.h>

extern "C" {
#include <vterm.h>
}

#include <cstdint>
#include <memory>
#include <string>

namespace at2ansi {
namespace {

// The ANSI colour that shows each PC colour 0 to 7.
constexpr int AnsiColourOf[8] = {
    0, // black
    4, // blue
    2, // green
    6, // cyan
    1, // red
    5, // magenta
    3, // brown, shown as yellow
    7, // light grey, shown as white
};

// Compared after the brightness bit is masked off, so foreground 15 counts as light grey too. The
// converter shows it in the terminal's default foreground, not as an indexed colour.
constexpr int LightGrey = 7;
constexpr int Black = 0;

// A libvterm terminal of 24 rows and 80 columns. Term owns everything: Screen points into it, is
// freed with it and must not be used after it.
struct Terminal {
    std::unique_ptr<VTerm, decltype(&vterm_free)> Term{vterm_new(24, 80), vterm_free};
    VTermScreen* Screen;

    explicit Terminal(bool utf8 = false)
    {
        // The encoding is set before any input, since it decides how bytes above 127 are read.
        vterm_set_utf8(Term.get(), utf8);
        Screen = vterm_obtain_screen(Term.get());
        // The screen layer must be reset before use; the 1 asks for a hard reset, so that tests
        // start from an empty screen.
        vterm_screen_reset(Screen, 1);
    }

    // Cursor and colours carry over from one call to the next, so a second write goes on where the
    // first stopped.
    void Write(const std::string& bytes) { vterm_input_write(Term.get(), bytes.data(), bytes.size()); }

    // Rows and columns count from zero, and callers must stay within 24 by 80 because the result
    // of the lookup is not checked. A cell with nothing in it has 0 as its first character.
    VTermScreenCell Cell(int row, int column) const
    {
        VTermScreenCell cell;
        vterm_screen_get_cell(Screen, {row, column}, &cell);
        return cell;
    }
};

TEST(TerminalColours, EveryCodeShowsThePcColourItNames)
{
    const char* hex = "0123456789ABCDEF";
    std::string screen;
    for (int background = 0; background < 16; ++background) {
        // The background picks the row and the foreground the column: the X after @1E@ lands in
        // row 1, column 14. Sixteen rows fit in 24, so nothing scrolls away.
        for (int foreground = 0; foreground < 16; ++foreground)
            screen += std::string("@") + hex[background] + hex[foreground] + "@X";
        screen += "\r\n";
    }
    Terminal terminal;
    terminal.Write(Convert(screen));

    for (int background = 0; background < 16; ++background)
        for (int foreground = 0; foreground < 16; ++foreground) {
            SCOPED_TRACE(std::string("code @") + hex[background] + hex[foreground] + "@");
            VTermScreenCell cell = terminal.Cell(background, foreground);
            ASSERT_EQ(cell.chars[0], static_cast<uint32_t>('X'));
            // The high bit of the foreground becomes bold and that of the background becomes
            // blink; the low three bits name the colour. Code @9E@ is thus bold and blinking, with
            // foreground 14 & 7 = 6 shown as ANSI 3 and background 9 & 7 = 1 shown as ANSI 4.
            EXPECT_EQ(cell.attrs.bold, foreground >= 8 ? 1u : 0u);
            EXPECT_EQ(cell.attrs.blink, background >= 8 ? 1u : 0u);

            int pcForeground = foreground & 7;
            if (pcForeground == LightGrey) {
                EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&cell.fg));
            } else {
                // A libvterm colour is a union, so its kind has to be settled before the index is
                // read; ASSERT ends the test if it is another kind.
                ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&cell.fg));
                EXPECT_EQ(cell.fg.indexed.idx, AnsiColourOf[pcForeground]);
            }
            int pcBackground = background & 7;
            if (pcBackground == Black) {
                EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&cell.bg));
            } else {
                ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&cell.bg));
                EXPECT_EQ(cell.bg.indexed.idx, AnsiColourOf[pcBackground]);
            }
        }
}

TEST(TerminalColours, ClearScreenErasesWhatWasShown)
{
    Terminal terminal;
    // The word more fills columns 0 to 3 of row 1, so new begins at column 4.
    terminal.Write(Convert("old text\r\nmore@CLS@new"));
    // The erase leaves the cursor where it was, after "more".
    EXPECT_EQ(terminal.Cell(0, 0).chars[0], 0u);
    EXPECT_EQ(terminal.Cell(1, 0).chars[0], 0u);
    EXPECT_EQ(terminal.Cell(1, 4).chars[0], static_cast<uint32_t>('n'));
}

TEST(TerminalColours, Utf8ShowsThePcCharactersHomesAfterAClearAndEndsInTheDefaultColours)
{
    Terminal terminal(true);
    // After the clear, row 0 holds three box characters. Row 1 has one in the default colours,
    // then five in yellow on blue in columns 1 to 5.
    terminal.Write(Convert("old text\r\nmore@CLS@\xc9\xcd\xbb\r\n\xba@1E@\xb0\xb1\xb2\xdb\xba", {.Utf8 = true}));
    // These bytes bypass Convert, so they show in whatever colours the converted text left behind.
    // They start at row 1, column 6.
    terminal.Write("after");
    const char32_t top[] = {U'\u2554', U'\u2550', U'\u2557'};
    const char32_t middle[] = {U'\u2551', U'\u2591', U'\u2592', U'\u2593', U'\u2588', U'\u2551'};
    for (int column = 0; column < 3; ++column)
        EXPECT_EQ(terminal.Cell(0, column).chars[0], static_cast<uint32_t>(top[column])) << column;
    for (int column = 0; column < 6; ++column)
        EXPECT_EQ(terminal.Cell(1, column).chars[0], static_cast<uint32_t>(middle[column])) << column;
    // Had the clear not moved the cursor home from row 1, the second line would have begun here.
    EXPECT_EQ(terminal.Cell(2, 0).chars[0], 0u); // the old text is gone
    // The shaded cell proves that a colour was really set, without which the default colours found
    // afterwards would mean little.
    VTermScreenCell shaded = terminal.Cell(1, 1), after = terminal.Cell(1, 6);
    EXPECT_TRUE(VTERM_COLOR_IS_INDEXED(&shaded.fg));
    ASSERT_EQ(after.chars[0], static_cast<uint32_t>('a'));
    EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&after.fg));
    EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&after.bg));
}

// The VGA text palette, as the PC's card shows it.
constexpr std::uint32_t Vga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                   0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// Packs the parts as 0xRRGGBB, so red 0xAA, green 0x55 and blue 0 give 0xAA5500. The colour must
// already be known to be RGB, since an indexed one keeps other data in the same union.
std::uint32_t RgbOf(const VTermColor& colour)
{
    return static_cast<std::uint32_t>(colour.rgb.red) << 16 | colour.rgb.green << 8 | colour.rgb.blue;
}

TEST(TerminalColours, VgaShowsThePaletteExactlyForEveryCode)
{
    const char* hex = "0123456789ABCDEF";
    std::string screen = "before";
    for (int background = 0; background < 16; ++background) {
        // The line break comes first, so row 0 keeps the uncoloured text and background n is found
        // in row n + 1.
        screen += "\r\n";
        for (int foreground = 0; foreground < 16; ++foreground)
            screen += std::string("@") + hex[background] + hex[foreground] + "@X";
    }
    Terminal terminal;
    terminal.Write(Convert(screen, {.Vga = true}));

    // Text before the first code is light grey on black, as on the PC.
    VTermScreenCell before = terminal.Cell(0, 0);
    ASSERT_TRUE(VTERM_COLOR_IS_RGB(&before.fg) && VTERM_COLOR_IS_RGB(&before.bg));
    EXPECT_EQ(RgbOf(before.fg), Vga[7]);
    EXPECT_EQ(RgbOf(before.bg), Vga[0]);
    for (int background = 0; background < 16; ++background)
        for (int foreground = 0; foreground < 16; ++foreground) {
            SCOPED_TRACE(std::string("code @") + hex[background] + hex[foreground] + "@");
            VTermScreenCell cell = terminal.Cell(background + 1, foreground);
            ASSERT_EQ(cell.chars[0], static_cast<uint32_t>('X'));
            ASSERT_TRUE(VTERM_COLOR_IS_RGB(&cell.fg) && VTERM_COLOR_IS_RGB(&cell.bg));
            // All sixteen foregrounds have an exact colour of their own, so bold stays off.
            // Backgrounds still have eight, with the high bit as blink: @9E@ is 0xFFFF55 on
            // 0x0000AA, blinking.
            EXPECT_EQ(RgbOf(cell.fg), Vga[foreground]);
            EXPECT_EQ(RgbOf(cell.bg), Vga[background & 7]);
            EXPECT_EQ(cell.attrs.blink, background >= 8 ? 1u : 0u);
            EXPECT_EQ(cell.attrs.bold, 0u);
        }
}

} // namespace
} // namespace at2ansi
