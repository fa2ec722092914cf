// Feeds converted colour codes to a terminal emulator that we did not write
// and reads back the colours it shows.
#include <at2ansi/at2ansi.hpp>

#include <gtest/gtest.h>

extern "C" {
#include <vterm.h>
}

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

constexpr int LightGrey = 7;
constexpr int Black = 0;

struct Terminal {
    std::unique_ptr<VTerm, decltype(&vterm_free)> Term{vterm_new(24, 80), vterm_free};
    VTermScreen* Screen;

    Terminal()
    {
        vterm_set_utf8(Term.get(), 0);
        Screen = vterm_obtain_screen(Term.get());
        vterm_screen_reset(Screen, 1);
    }

    void Write(const std::string& bytes) { vterm_input_write(Term.get(), bytes.data(), bytes.size()); }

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
            EXPECT_EQ(cell.attrs.bold, foreground >= 8 ? 1u : 0u);
            EXPECT_EQ(cell.attrs.blink, background >= 8 ? 1u : 0u);

            int pcForeground = foreground & 7;
            if (pcForeground == LightGrey) {
                EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&cell.fg));
            } else {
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
    terminal.Write(Convert("old text\r\nmore@CLS@new"));
    // The erase leaves the cursor where it was, after "more".
    EXPECT_EQ(terminal.Cell(0, 0).chars[0], 0u);
    EXPECT_EQ(terminal.Cell(1, 0).chars[0], 0u);
    EXPECT_EQ(terminal.Cell(1, 4).chars[0], static_cast<uint32_t>('n'));
}

} // namespace
} // namespace at2ansi
