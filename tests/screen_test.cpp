// The screen layout's rules, each shown on a small screen, and its writers.
#include "random_screen.hpp"

#include "lib/screen/glyphs.hpp"
#include "lib/screen/html_page.hpp"
#include "lib/screen/layout.hpp"
#include "lib/screen/screen.hpp"
#include "lib/screen/terminal_rows.hpp"
#include "lib/streams/input_stream.hpp"
#include "lib/streams/output_stream.hpp"

#include <at2ansi/at2ansi.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace at2ansi {
namespace {

using Grid = std::vector<std::vector<Cell>>;

// Takes each row, holding the screen to its word that the cells from
// `written` on are blank.
void Collect(void* context, const Cell* cells, int width, int written)
{
    EXPECT_TRUE(std::all_of(cells + written, cells + width, [](const Cell& cell) { return cell == BlankCell; }))
        << "cells past column " << written << " of " << width;
    // The full width is kept, blanks included, so each row of a grid has the same length and two
    // grids can be compared cell by cell.
    static_cast<Grid*>(context)->emplace_back(cells, cells + width);
}

// The rows under test arrive through Collect, so the text output is of no interest here. Returning
// the full size reports it all as taken.
std::size_t Discard(void*, const char*, std::size_t size, int&)
{
    return size;
}

// Hands the input over `piece` bytes at a time, so that runs and codes are
// cut at every place.
struct PieceSource {
    // Shrinks from the front as ReadPiece hands bytes over. It is a view, so the text behind it
    // must outlive the source.
    std::string_view Text;
    // Must be at least 1: a piece of 0 would make ReadPiece return 0 at once, the same answer it
    // gives when the text has run out.
    std::size_t Piece;
};

long ReadPiece(void* context, char* block, std::size_t capacity, int&)
{
    auto& source = *static_cast<PieceSource*>(context);
    // The copy is clipped to what is left, so a text of 5 bytes in pieces of 2 comes as 2, 2, 1
    // and then 0, which ends the input.
    std::size_t count = source.Text.copy(block, std::min(capacity, source.Piece));
    source.Text.remove_prefix(count);
    return static_cast<long>(count);
}

// The rows of a text laid out `width` columns wide, read `piece` bytes at a time.
Grid LayOut(std::string_view text, int width, std::size_t piece = 4096)
{
    // Declared before the screen, which keeps a pointer to it for Collect and still adds rows
    // during ClearScreen.
    Grid grid;
    Screen screen = MakeScreen(width, {Collect, &grid});
    FailureLatch latch;
    PieceSource source{text, piece};
    // As large as the piece, so that the capacity ReadPiece is given does not cut the pieces
    // shorter than the test asked for.
    std::vector<char> block(piece);
    InputStream input = SourceInput({ReadPiece, &source}, block.data(), block.size(), latch);
    OutputStream output = SinkOutput({Discard, nullptr}, nullptr, 0, latch);
    PlayStream(input, output, screen);
    // Rows reach Collect when they scroll out of the window; the clear sends on those still inside
    // it. Without it a text of a few lines would give an empty grid.
    ClearScreen(screen);
    return grid;
}

// One raw code page 437 byte for each cell, so a string is as long as the screen is wide and
// control bytes stay as they are. Colours are left out; Colours below shows those.
std::vector<std::string> Characters(const Grid& grid)
{
    std::vector<std::string> rows;
    for (const auto& row : grid) {
        std::string text;
        for (const Cell& cell : row)
            text += static_cast<char>(cell.Char);
        rows.push_back(text);
    }
    return rows;
}

// Each cell's colours as the code that sets them: the background digit,
// 8 to F for blinking cells, then the foreground digit.
std::vector<std::string> Colours(const Grid& grid)
{
    const char* hex = "0123456789ABCDEF";
    std::vector<std::string> rows;
    for (const auto& row : grid) {
        std::string text;
        for (const Cell& cell : row) {
            // Background is 0 to 7, so adding 8 for blink stays within the sixteen digits: yellow
            // on blinking blue, background 1 and foreground 14, gives 1 + 8 = 9 and then E, the
            // "9E" of an at-sign code.
            text += hex[cell.Background + (cell.Blink ? 8 : 0)];
            text += hex[cell.Foreground];
        }
        rows.push_back(text);
    }
    return rows;
}

// The rows `before`, `blanks` blank rows four cells wide, then the rows `after`.
std::vector<std::string> WithBlankRows(std::vector<std::string> before, int blanks,
                                       const std::vector<std::string>& after)
{
    // The blank rows are four spaces, so this serves only the cases whose width is 4.
    before.insert(before.end(), static_cast<std::size_t>(blanks), "    ");
    before.insert(before.end(), after.begin(), after.end());
    return before;
}

// Name becomes part of the test's name, so it must be unique within its list and made of letters
// and digits. Each string in Rows must be exactly Width characters long, trailing blanks spelled
// out.
struct LayoutCase {
    const char* Name;
    std::string Text;
    int Width;
    std::vector<std::string> Rows;
};

const std::vector<LayoutCase>& LayoutCases()
{
    // Built on the first call, so the list is ready whenever the suite is instantiated. A literal
    // is split after a hex escape where the next character is a hex digit, which the escape would
    // otherwise swallow. The cases of erasing count on the wrap at the last column: after ABCD at
    // width 4 the cursor is already on row two, so they go up one row first. With 30 line feeds
    // between AB and CD, CD stands on row 31 and 29 blank rows lie between.
    static const std::vector<LayoutCase> cases = {
        {"CrLfStartsTheNextRow", "AB\r\nCD", 4, {"AB  ", "CD  "}},
        {"LfAloneGoesToColumnOneToo", "AB\nCD", 4, {"AB  ", "CD  "}},
        {"CrReturnsAlongTheRow", "ABC\rx", 4, {"xBC "}},
        {"TheLastColumnWrapsAtOnce", "ABCDE", 4, {"ABCD", "E   "}},
        {"AFullRowAndCrLfLeaveAnEmptyRow", "ABCD\r\nE", 4, {"ABCD", "    ", "E   "}},
        {"TabGoesToTheNextMultipleOfEight", "A\tB\tC", 24, {"A       B       C       "}},
        {"TabPastTheLastColumnWraps", "ABCDEFGHIJ\tK", 12, {"ABCDEFGHIJ  ", "K           "}},
        {"BackspaceStepsBack", "AB\bC", 4, {"AC  "}},
        {"BackspaceStopsAtColumnOne", "\b\bA", 4, {"A   "}},
        {"OtherControlsAndDelAreGlyphs", "\x01\x07\x7f\x1a", 4, {"\x01\x07\x7f "}},
        {"HighBytesAreCells", "\xb0\xdb\xff", 4, {"\xb0\xdb\xff "}},
        {"CursorForwardAndBack", "A\x1b[2CB\x1b[3DC", 6, {"AC B  "}},
        {"CursorDownKeepsTheColumn", "AB\x1b[BC", 4, {"AB  ", "  C "}},
        {"CursorUpStopsAtTheTop", "\r\nAB\x1b[9AC", 4, {"  C ", "AB  "}},
        {"CursorForwardStopsAtTheLastColumn", "A\x1b[99CBC", 4, {"A  B", "C   "}},
        {"CursorBackStopsAtColumnOne", "AB\x1b[99DC", 4, {"CB  "}},
        {"PositionIsOneBased", "\x1b[2;3HA\x1b[fB\x1b[1;2fC", 4, {"BC  ", "  A "}},
        {"PositionStopsAtTheEdges", "\x1b[1;99HA", 4, {"   A"}},
        {"SaveAndRestore", "A\x1b[sBC\x1b[uD", 4, {"ADC "}},
        {"EraseToTheEndOfTheRow", "ABCD\x1b[A\x1b[2C\x1b[K", 4, {"AB  "}},
        {"EraseToTheStartAndAll", "ABCD\x1b[A\x1b[C\x1b[1K\r\nEF\x1b[2K", 4, {"  CD", "    "}},
        {"AnEraseHoldsARowThatNothingWasWrittenTo", "A\x1b[2B\x1b[K", 4, {"A   ", "    ", "    "}},
        {"AnEraseLeavesWhatItDidNotTake", "ABCDE\x1b[4D\x1b[1K\x1b[2C\x1b[K\rx", 6, {"x C   "}},
        {"UnknownSequencesAreDropped", "A\x1b[?25hB\x1b[1;2xC\x1b(0D\x1b" "7E\x1b[2 qF", 8, {"ABCDEF  "}},
        {"AControlEndsASequenceAndShows", "A\x1b[1\x01" "B", 4, {"A\x01" "B "}},
        {"ClearAtTheStartChangesNothing", "@CLS@AB", 4, {"AB  "}},
        {"ClearAfterTextStartsANewScreenBelow", "AB\r\nCD@CLS@EF", 4, {"AB  ", "CD  ", "EF  "}},
        {"ClearByTheSequenceToo", "AB\x1b[2JC\x1b[JD", 4, {"AB  ", "CD  "}},
        {"BlankRowsAfterTheLastWrittenAreNotShown", "AB\r\n\r\n\r\n", 4, {"AB  "}},
        {"BlankRowsBeforeAreShown", "\r\n\r\nAB", 4, {"    ", "    ", "AB  "}},
        {"BlankRowsThatScrolledAfterTheLastWrittenAreNotShown", "AB" + std::string(30, '\n'), 4, {"AB  "}},
        {"BlankRowsThatScrolledBetweenAreShown", "AB" + std::string(30, '\n') + "CD", 4,
         WithBlankRows({"AB  "}, 29, {"CD  "})},
        {"BlankRowsThatScrolledBeforeAreShown", std::string(30, '\n') + "AB", 4, WithBlankRows({}, 30, {"AB  "})},
        {"BlankRowsThatScrolledBeforeAClearAreNotShown", "AB" + std::string(30, '\n') + "@CLS@CD", 4, {"AB  ", "CD  "}},
        {"CodesThatAreNotCodesAreText", "@ZZ@@G1x@", 9, {"@ZZ@@G1x "}},
        {"CtrlZEndsTheText", "AB\x1a" "CD", 4, {"AB  "}},
        {"WidthOne", "AB\r\nC", 1, {"A", "B", " ", "C"}},
    };
    return cases;
}

class LayoutRules : public testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutRules, GiveTheGrid)
{
    // Checks the characters alone. A case whose colours matter belongs in ColourRules.
    EXPECT_EQ(Characters(LayOut(GetParam().Text, GetParam().Width)), GetParam().Rows);
}

TEST_P(LayoutRules, AreTheSameReadInPiecesOfEverySize)
{
    // The default piece of 4096 bytes is longer than any case, so this reads the text in one go.
    // The comparison below is of whole cells, and so covers colours and blink as well as
    // characters.
    Grid whole = LayOut(GetParam().Text, GetParam().Width);
    for (std::size_t piece = 1; piece <= GetParam().Text.size(); ++piece)
        EXPECT_EQ(LayOut(GetParam().Text, GetParam().Width, piece), whole) << "pieces of " << piece;
}

// The last argument names each test after its case, so a failure shows the rule that broke and not
// an index.
INSTANTIATE_TEST_SUITE_P(Screen, LayoutRules, testing::ValuesIn(LayoutCases()),
                         [](const auto& info) { return std::string(info.param.Name); });

// Text may fill at most the one row of four cells that the tests lay out, and Cells then has eight
// digits. Cells that nothing was written to must be listed too, as 07.
struct ColourCase {
    const char* Name;
    std::string Text;
    std::string Cells; // each cell of the one row, as its code's two digits
};

class ColourRules : public testing::TestWithParam<ColourCase> {};

TEST_P(ColourRules, GiveTheCells)
{
    Grid grid = LayOut(GetParam().Text, 4);
    // Stops the test here if the count is wrong, since an empty grid has no row 0 to read below.
    ASSERT_EQ(grid.size(), 1u);
    EXPECT_EQ(Colours(grid)[0], GetParam().Cells);
}

TEST_P(ColourRules, AreTheSameReadInPiecesOfEverySize)
{
    // The cuts fall inside at-sign codes and escape sequences too, so a half-read code or number
    // must carry over from one piece to the next without changing the cells.
    Grid whole = LayOut(GetParam().Text, 4);
    for (std::size_t piece = 1; piece <= GetParam().Text.size(); ++piece)
        EXPECT_EQ(LayOut(GetParam().Text, 4, piece), whole) << "pieces of " << piece;
}

// SGR and the cells number colours differently: 31;44 is red on blue, which is foreground 4 on
// background 1 here, hence "14". A bright background takes the blink bit, so 91;104 gives "9C". In
// the Rgb case a blue of 85 is as far from 0 as from 170 and stays black, while 86 is nearer 170
// and turns blue.
INSTANTIATE_TEST_SUITE_P(Screen, ColourRules,
                         testing::ValuesIn(std::vector<ColourCase>{
                             {"NothingWrittenIsGreyOnBlack", "A", "07070707"},
                             {"ACodeSetsBothColours", "@1F@A@4e@B", "1F4E0707"},
                             {"ABrightBackgroundBlinks", "@9E@A", "9E070707"},
                             {"SgrColoursInPcOrder", "\x1b[31;44mA\x1b[33;46mB", "14360707"},
                             {"BoldBrightensTheForeground", "\x1b[1;34mA\x1b[22mB", "09010707"},
                             {"BlinkOnAndOff", "\x1b[5;32mA\x1b[25mB", "82020707"},
                             {"ResetAndDefaults", "\x1b[1;5;31;41mA\x1b[mB\x1b[31;41m\x1b[39;49mC", "CC070707"},
                             {"ReverseSwapsTheColours", "\x1b[31;44mA\x1b[7mB\x1b[27mC", "14411407"},
                             {"ReverseBrightensWhatItShows", "\x1b[1;7mA", "78070707"},
                             {"ACodeTakesNoBoldFromBefore", "\x1b[1;7m@12@A", "12070707"},
                             {"SgrActsOnACodesColours", "@12@\x1b[1mA", "1A070707"},
                             {"EraseTakesTheCurrentColours", "@1F@A\x1b[K", "1F1F1F1F"},
                             {"ColoursOutlastAClear", "@1F@@CLS@B", "1F070707"},
                             // Bright colours by number: a bright background blinks on its dark form.
                             {"BrightForegroundsAndBackgrounds", "\x1b[91;104mA\x1b[97;100mB\x1b[90;107mC", "9C8FF807"},
                             {"ABrightForegroundOutlastsNormalIntensity", "\x1b[1;31mA\x1b[22mB\x1b[91mC\x1b[22mD",
                              "0C040C0C"},
                             {"BlinkOffLeavesABrightBackground", "\x1b[5;104mA\x1b[25mB\x1b[49mC\x1b[5mD", "97970787"},
                             {"DefaultsAndResetUndoBrightColours", "\x1b[91;104m\x1b[39mA\x1b[91;49mB\x1b[96;101m\x1b[mC",
                              "970C0707"},
                             // A terminal's 256 and its RGB, as the nearest VGA colour.
                             {"TheSixteenOfTheTwoHundredAndFiftySix", "\x1b[38;5;9;48;5;4mA\x1b[38;5;1;48;5;12mB", "1C940707"},
                             {"TheCubeAndTheGreys", "\x1b[38;5;196mA\x1b[38;5;243mB\x1b[48;5;21mC\x1b[48;5;231mD",
                              "040818F8"},
                             {"BoldBrightensADarkNearestColour", "\x1b[1;38;5;52mA\x1b[38;2;170;0;0mB", "0C0C0707"},
                             {"Rgb", "\x1b[38;2;255;255;85mA\x1b[48;2;0;0;85mB\x1b[48;2;0;0;86mC", "0E0E1E07"},
                             {"ColonForms", "\x1b[38:5:9mA\x1b[38:2::0:170:0mB\x1b[38:2:0:170:170mC\x1b[48:5:1mD",
                              "0C020343"},
                             {"RgbWithAColourSpace", "\x1b[38:2:1:255:85:255mA", "0D070707"},
                             {"OtherColonGroupsAreSkipped", "\x1b[4:3;31mA\x1b[1:2;7mB", "04400707"},
                             // A form cut short or out of range changes nothing, and takes what it names.
                             {"AFormWithoutItsValuesChangesNothing", "\x1b[31m\x1b[38;5mA\x1b[38;2;1;2mB\x1b[48;5mC",
                              "04040407"},
                             {"AValuePast255ChangesNothing", "\x1b[38;5;300;1mA\x1b[0;48;2;255;256;0;5mB\x1b[0;38:5:256mC",
                              "0F870707"},
                             {"WhatFollowsAFormIsReadAsItself",
                              "\x1b[38;2;170;0;0;1mA\x1b[0;48;5;2;5mB\x1b[0;38;7;1mC\x1b[0;38:5:2;44mD", "0CA70F12"},
                             // Reverse video swaps the dark forms; brightness stays with the text, blink with the cell.
                             {"ReverseOfBrightColours", "\x1b[91;44;7mA\x1b[0;7;104mB\x1b[27mC\x1b[0;7;38;5;12mD",
                              "49F19718"},
                         }),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(ScreenWindow, RowsThatScrollAboveItAreFinalAndWrittenAtOnce)
{
    Grid grid;
    Screen screen = MakeScreen(4, {Collect, &grid});
    std::string text;
    // Numbers are padded to two digits so that each line is three characters long and fits the
    // width of 4 without wrapping.
    for (int line = 0; line < 30; ++line)
        text += "L" + std::to_string(line / 10) + std::to_string(line % 10) + "\r\n";
    // No clear follows, so the grid holds just the rows that the screen has given up by itself
    // while text was coming in.
    for (char c : text)
        PutByte(screen, static_cast<unsigned char>(c));
    // 30 rows and the cursor on a 31st: the first six have left the window.
    EXPECT_EQ(grid.size(), 6u);
    EXPECT_EQ(Characters(grid).back(), "L05 ");
}

TEST(ScreenWindow, TrailingBlankRowsAreDroppedWhetherTheyScrolledOrNot)
{
    // The counts lie around the window's height of 25 rows. After 24 line feeds the row of x is
    // still the window's top row, and the 25th takes it out, so both ways of writing the last row
    // are tried, with blank rows in and above the window.
    for (int feeds : {1, 20, 24, 25, 26, 30, 100}) {
        EXPECT_EQ(Characters(LayOut("x" + std::string(feeds, '\n'), 4)), std::vector<std::string>{"x   "})
            << feeds << " line feeds";
        // The clear must not turn the dropped blank rows into content: y comes directly below x
        // however many line feeds lay between.
        EXPECT_EQ(Characters(LayOut("x" + std::string(feeds, '\n') + "\x1b[2Jy", 4)),
                  (std::vector<std::string>{"x   ", "y   "}))
            << feeds << " line feeds and a clear";
    }
}

TEST(ScreenWindow, BlankRowsThatScrolledAboveItAreWrittenOnceARowThatHoldsAnythingFollows)
{
    Grid grid;
    Screen screen = MakeScreen(4, {Collect, &grid});
    auto play = [&screen](const std::string& text) {
        for (char c : text)
            PutByte(screen, static_cast<unsigned char>(c));
    };
    // A is on row 1 and the cursor on row 31, so the window spans rows 7 to 31. A has been
    // written, and the blank rows 2 to 6 that left after it are held back.
    play("A" + std::string(30, '\n'));
    EXPECT_EQ(Characters(grid), std::vector<std::string>{"A   "});
    // B's row is the window's last; 25 line feeds take it above the window.
    play("B" + std::string(24, '\n'));
    // B is now the window's top row but has not left it, so the blank rows before it are still not
    // written.
    EXPECT_EQ(grid.size(), 1u);
    play("\n");
    // The one line feed more pushes B out, and the blank rows held for it go first: rows 2 to 30,
    // which makes 29.
    EXPECT_EQ(Characters(grid), WithBlankRows({"A   "}, 29, {"B   "}));
}

// Text that writes at the window's far corners and edges, and erases there.
std::string FarCorners(int width)
{
    // The last column is spelled into the sequences, so the same moves reach the right edge at
    // every width. The middle column is half the width, which for a width of 1 comes out as 0. The
    // erases run under a blue background, so they leave cells that are not blank, and the closing
    // code puts the colours back to grey on black.
    std::string last = std::to_string(width);
    return "\x1b[1;1Ha\x1b[25;" + last + "Hb\x1b[1;" + last + "Hc\x1b[25;1Hd\x1b[13;" + std::to_string(width / 2) +
           "H@1F@e\x1b[K\x1b[24;" + last + "H\x1b[1K\x1b[12;1H\x1b[2K@07@";
}

TEST(ScreenWindow, AClearLeavesEveryCellBlank)
{
    for (int width : {4, 80, 333, WidestScreen})
        for (unsigned seed = 1; seed <= 20; ++seed) {
            Grid grid;
            Screen screen = MakeScreen(width, {Collect, &grid});
            // The corners are played before and after the random text, so the clear meets cells
            // changed at the edges both early and late. The line feeds at the end move the window
            // on once more.
            std::string text = FarCorners(width) + RandomScreen(seed, 3000) + FarCorners(width) + "\n\n\n";
            for (char c : text)
                PutByte(screen, static_cast<unsigned char>(c));
            ClearScreen(screen);
            auto blank = [](const Cell& cell) { return cell == BlankCell; };
            // Looks into the window itself, because the rows given to Collect were taken before
            // the cells were blanked and would not show a cell left behind. Such a cell would turn
            // up on the next screen.
            EXPECT_TRUE(std::all_of(screen.Window.begin(), screen.Window.end(), blank))
                << "width " << width << ", seed " << seed;
        }
}

TEST(ScreenWindow, TheCursorMovesWithinIt)
{
    std::string text;
    for (int line = 0; line < 30; ++line)
        text += "L" + std::to_string(line / 10) + std::to_string(line % 10) + (line < 29 ? "\r\n" : "");
    std::vector<std::string> rows = Characters(LayOut(text + "\r\x1b[40AX\x1b[99BY\x1b[1;4HZ", 4));
    ASSERT_EQ(rows.size(), 30u);
    EXPECT_EQ(rows[4], "L04 ");
    EXPECT_EQ(rows[5], "X05Z"); // the window's top row: the first that the cursor can reach
    EXPECT_EQ(rows[29], "LY9 ");
}

TEST(ScreenWindow, AThousandColumnsWrapAfterTheLast)
{
    // The thousandth A fills the first row and wraps, so B starts the second. Column 999 is the
    // last but one, so C lands after 998 of the letters and leaves one A behind it.
    std::vector<std::string> rows = Characters(LayOut(std::string(1000, 'A') + "B\x1b[1;999HC", WidestScreen));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], std::string(998, 'A') + "CA");
    EXPECT_EQ(rows[1], "B" + std::string(999, ' '));
}

std::string TerminalRow(std::vector<Cell> cells, RowStyle style)
{
    // TerminalRowRoom gives the room to set aside before formatting, and the length that
    // FormatTerminalRow returns then cuts the string to what was written.
    std::string text(TerminalRowRoom(static_cast<int>(cells.size())), '\0');
    text.resize(FormatTerminalRow(cells.data(), static_cast<int>(cells.size()), static_cast<int>(cells.size()), style, text.data()));
    return text;
}

constexpr Cell Grey(unsigned char c)
{
    // The colours of a blank cell, light grey on black without blink, so that these cells need no
    // colour code in a plain row or an element in a page.
    return {c, 7, 0, false};
}

TEST(TerminalRows, NameEachChangeOfColoursAndEndWithAReset)
{
    std::vector<Cell> cells = {Grey('A'), {'B', 15, 1, false}, {'C', 15, 1, false}, {'D', 4, 0, true}, Grey(' ')};
    // Each code starts with 0 and so names the cell's colours from scratch. B is foreground 15,
    // the bright form of the default grey, so bold is enough and no 37 is written. D is 4, which
    // SGR calls 31.
    EXPECT_EQ(TerminalRow(cells, {}), "A\x1b[0;1;44mBC\x1b[0;5;31mD\x1b[0m\r\n");
    // With Ice the blink of D becomes a bright background instead: 0 + 8 is dark grey, written as
    // 100, and the 5 for blinking is gone.
    EXPECT_EQ(TerminalRow(cells, {.Ice = true}), "A\x1b[0;1;44mBC\x1b[0;31;100mD\x1b[0m\r\n");
    EXPECT_EQ(TerminalRow({Grey('A'), {'B', 4, 0, true}}, {.Vga = true}),
              "\x1b[0;38;2;170;170;170;48;2;0;0;0mA\x1b[0;5;38;2;170;0;0;48;2;0;0;0mB\x1b[0m\r\n");
    // The same sum in RGB: background 0 with blink is colour 8, which is 85;85;85.
    EXPECT_EQ(TerminalRow({{'B', 4, 0, true}}, {.Vga = true, .Ice = true}),
              "\x1b[0;38;2;170;0;0;48;2;85;85;85mB\x1b[0m\r\n");
}

TEST(TerminalRows, DropTrailingBlanksOnBlackOnly)
{
    // No colour was named in this row, so no reset is written at its end either.
    EXPECT_EQ(TerminalRow({Grey('A'), Grey(' '), Grey(' ')}, {}), "A\r\n");
    EXPECT_EQ(TerminalRow({Grey(' '), Grey(' ')}, {}), "\r\n");
    // A blank on blue is visible, so it is kept although nothing follows it.
    EXPECT_EQ(TerminalRow({Grey('A'), {' ', 7, 1, false}}, {}), "A\x1b[0;44m \x1b[0m\r\n");
    // Under --ice a blinking blank shows a background of dark grey.
    EXPECT_EQ(TerminalRow({{' ', 7, 0, true}}, {.Ice = true}), "\x1b[0;100m \x1b[0m\r\n");
}

TEST(TerminalRows, UnderVgaWriteEveryCellBlankRowsToo)
{
    const std::string grey = "\x1b[0;38;2;170;170;170;48;2;0;0;0m";
    // The colours are named even for grey on black, and the trailing blanks stay, so that no cell
    // is left to the terminal's own default colours.
    EXPECT_EQ(TerminalRow({Grey('A'), Grey(' '), Grey(' ')}, {.Vga = true}), grey + "A  \x1b[0m\r\n");
    EXPECT_EQ(TerminalRow({Grey(' '), Grey(' ')}, {.Vga = true}), grey + "  \x1b[0m\r\n");
    // Ice changes nothing for a cell that does not blink. The blank after A needs its grey named
    // again, as a return to the default is a change of colours like any other here.
    EXPECT_EQ(TerminalRow({{'A', 15, 1, false}, Grey(' ')}, {.Utf8 = true, .Vga = true, .Ice = true}),
              "\x1b[0;38;2;255;255;255;48;2;0;0;170mA" + grey + " \x1b[0m\r\n");
}

TEST(TerminalRows, WriteCodePage437OrUtf8)
{
    std::vector<Cell> cells = {Grey(0xDB), Grey(0x01), Grey(0x7F), Grey('<')};
    // Bytes pass unchanged without Utf8, control bytes and 7F included. The less-than sign stays
    // itself in both forms, since only pages escape it.
    EXPECT_EQ(TerminalRow(cells, {}), "\xdb\x01\x7f<\r\n");
    EXPECT_EQ(TerminalRow(cells, {.Utf8 = true}), "\u2588\u263a\u2302<\r\n");
}

std::string HtmlRow(std::vector<Cell> cells, bool ice = false)
{
    // Made as in TerminalRow: room from HtmlRowRoom first, then cut to the length that was
    // written.
    std::string text(HtmlRowRoom(static_cast<int>(cells.size())), '\0');
    text.resize(FormatHtmlRow(cells.data(), static_cast<int>(cells.size()), ice, text.data()));
    return text;
}

TEST(HtmlRows, ShareOneElementForEachRunOfColours)
{
    std::vector<Cell> cells = {Grey('A'), {'B', 15, 1, false}, {'C', 15, 1, false}, {'D', 4, 0, true}, Grey(' ')};
    // Grey on black stands outside any element, and the trailing blank is kept, unlike in a plain
    // terminal row. With ice, in the next check, the blink class k gives way to the background
    // class b8.
    EXPECT_EQ(HtmlRow(cells), "A<span class=\"f15 b1\">BC</span><span class=\"f4 k\">D</span> \n");
    EXPECT_EQ(HtmlRow(cells, true), "A<span class=\"f15 b1\">BC</span><span class=\"f4 b8\">D</span> \n");
}

TEST(HtmlRows, ShowFullBlocksAndTextInItsBackgroundsColourAsBackgroundAlone)
{
    // A full block covers its cell, so only its foreground shows. Cells whose foreground and
    // background are the same carry the class s and no foreground class.
    constexpr unsigned char Block = 0xDB;
    struct Case {
        std::vector<Cell> Cells;
        bool Ice;
        const char* Row;
    };
    // Black as a background gets no class, so A in black on black is left with s alone. B blinks
    // on background 1, which under ice is 1 + 8 = 9, its own foreground, so it counts as text in
    // its background's colour.
    const Case cases[] = {
        {{Grey(Block), Grey(Block), Grey('A')}, false, "<span class=\"b7 s\">\u2588\u2588</span>A\n"},
        {{{Block, 14, 1, false}, {' ', 14, 6, false}, {'x', 14, 6, false}}, false,
         "<span class=\"b14 s\">\u2588</span><span class=\"f14 b6\"> x</span>\n"},
        // A block and a blank that show alike share an element.
        {{{Block, 1, 0, false}, {' ', 1, 1, false}}, false, "<span class=\"b1 s\">\u2588 </span>\n"},
        // A blinking block keeps its background to blink on, but not under --ice.
        {{{Block, 4, 2, true}}, false, "<span class=\"f4 b2 k\">\u2588</span>\n"},
        {{{Block, 4, 2, true}}, true, "<span class=\"b4 s\">\u2588</span>\n"},
        {{{'A', 0, 0, false}, {'B', 9, 1, true}}, true, "<span class=\"s\">A</span><span class=\"b9 s\">B</span>\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HtmlRow(c.Cells, c.Ice), c.Row);
}

TEST(HtmlRows, WriteMarkupCharactersAsText)
{
    std::vector<Cell> cells;
    // Taken as unsigned char so that the block's byte stays 0xDB and does not turn negative on the
    // way. The text holds a ready-made entity on purpose: its ampersand must be escaped again, not
    // passed through as markup.
    for (unsigned char c : std::string("<a href=\"x\">&amp;'\x01\x7f\xdb"))
        cells.push_back(Grey(c));
    EXPECT_EQ(HtmlRow(cells), "&lt;a href=\"x\"&gt;&amp;amp;'\u263a\u2302<span class=\"b7 s\">\u2588</span>\n");
}

// A row as a writer that takes each cell on its own makes it: the cell's
// shown colours, a full block on its foreground unless it blinks without
// --ice, an element for each run of cells that show alike, and none for the
// page's own light grey on black.
std::string RowCellByCell(const std::vector<Cell>& cells, bool ice)
{
    // Works on a copy, so the cells compared stay as they were. Blink is cleared along with the
    // change of background, or ice would add 8 to it: a blinking block of foreground 4 must give
    // b4, not b12.
    auto shownOf = [ice](Cell cell) {
        if (cell.Char == 0xDB && (ice || !cell.Blink)) {
            cell.Background = cell.Foreground;
            cell.Blink = false;
        }
        return cell;
    };
    // The start tag of the current run is held in `open`; when it is empty the run has no element,
    // and no end tag may be written for it.
    std::string row, open;
    for (std::size_t column = 0; column < cells.size(); ++column) {
        Cell shown = shownOf(cells[column]);
        // Neighbours are compared as they show and not as stored, so a block of foreground 1 and a
        // blank on background 1 share an element. Column 0 always starts a run and has no left
        // neighbour to read.
        if (column == 0 || !SameColours(shown, shownOf(cells[column - 1]))) {
            row += open.empty() ? "" : "</span>";
            int foreground = shown.Foreground, background = shown.Background + (ice && shown.Blink ? 8 : 0);
            std::string classes;
            // Foreground 7 and background 0 are the page's own and need no class. A foreground
            // equal to the background is left out too, as s stands for it.
            if (foreground != 7 && foreground != background)
                classes += " f" + std::to_string(foreground);
            if (background != 0)
                classes += " b" + std::to_string(background);
            if (foreground == background)
                classes += " s";
            if (shown.Blink && !ice)
                classes += " k";
            // Each class was added with a space before it, so the first character is dropped.
            open = classes.empty() ? "" : "<span class=\"" + classes.substr(1) + "\">";
            row += open;
        }
        // The bytes come from the library's own table, so this model checks the elements around
        // them. The rows spelled out in the other tests check the bytes.
        const Glyph& glyph = HtmlGlyphs()[shown.Char];
        row.append(glyph.Bytes, glyph.Length);
    }
    return row + (open.empty() ? "" : "</span>") + "\n";
}

TEST(HtmlRows, AreWhatTakingEachCellOnItsOwnMakes)
{
    // Runs of one to a few cells, blocks alone and in runs, blinking or not,
    // in every colour, the page's own among them, and markup.
    const unsigned char characters[] = {'a', ' ', '<', '&', 0x01, 0xB2, 0xDB, 0xDB, 0xDB};
    // A fixed seed, so that a failure comes back with the same width and row on the next run.
    std::mt19937 random(2026);
    for (int width : {1, 2, 3, 7, 80, WidestScreen})
        for (int row = 0; row < 40; ++row) {
            std::vector<Cell> cells(static_cast<std::size_t>(width));
            Cell colours = BlankCell;
            for (Cell& cell : cells) {
                // The colours carry over from cell to cell and change about one time in three,
                // which makes the short runs. A quarter of the changes go back to the page's own
                // colours, so that runs with and without an element meet often.
                if (random() % 3 == 0)
                    colours = random() % 4 == 0 ? BlankCell
                                                : Cell{0, static_cast<std::uint8_t>(random() % 16),
                                                       static_cast<std::uint8_t>(random() % 8), random() % 3 == 0};
                cell = colours;
                // Set after the colours are copied, since that copy overwrites the character as
                // well.
                cell.Char = characters[random() % std::size(characters)];
            }
            for (bool ice : {false, true})
                ASSERT_EQ(HtmlRow(cells, ice), RowCellByCell(cells, ice)) << "width " << width << ", row " << row;
        }
}

std::size_t Append(void* context, const char* data, std::size_t size, int&)
{
    static_cast<std::string*>(context)->append(data, size);
    return size;
}

// The rows of a page, as written between its <pre> and </pre>.
std::string PageRows(const std::string& page)
{
    // The search for the closing bracket starts at the tag, so the tag may carry attributes.
    // Markup characters in the rows are escaped, so the text cannot pass for either tag.
    std::size_t start = page.find('>', page.find("<pre")) + 1;
    return page.substr(start, page.rfind("</pre>") - start);
}

TEST(HtmlPage, RowsAreTheRowsOfTheGridMadeWhole)
{
    // Far corners and erases leave long stretches of blanks within rows and after them.
    for (int width : {1, 40, 80, 333, WidestScreen})
        for (unsigned seed = 1; seed <= 10; ++seed)
            for (bool ice : {false, true}) {
                // The clear in the middle puts two screens into one page, so the corners are also
                // written to a window that has been used and blanked.
                std::string text = FarCorners(width) + RandomScreen(seed, 2000) + FarCorners(width) + "\x1b[2J" +
                                   FarCorners(width);
                // The expected rows are put together from parts tested above: the grid from LayOut
                // and each row through HtmlRow at its full width. A page that loses or adds a
                // blank cell or row would differ from it.
                std::string whole;
                for (const std::vector<Cell>& row : LayOut(text, width))
                    whole += HtmlRow(row, ice);
                Options options{.Html = true, .Ice = ice, .Width = static_cast<unsigned>(width)};
                EXPECT_EQ(PageRows(Convert(text, options)), whole) << "width " << width << ", seed " << seed;
            }
}

TEST(HtmlPage, TitleIsText)
{
    std::string page;
    FailureLatch latch;
    char block[256];
    OutputStream output = SinkOutput({Append, &page}, block, sizeof block, latch);
    ScreenFrame frame;
    // The title tries to close its element and open another, so its brackets and ampersand must
    // come out escaped. The control byte 01 and the byte FF, which UTF-8 never uses, each become
    // U+FFFD, while C3 A9 is a valid pair and stays as one letter.
    frame.Title = PageTitle("</title><script>&\x01\xff\xc3\xa9");
    WritePageStart(output, frame);
    // Sends on what is still in the block; without it the end of the output would be missing from
    // the string searched below.
    DrainOutput(output);
    EXPECT_NE(page.find("<title>&lt;/title&gt;&lt;script&gt;&amp;\uFFFD\uFFFD\u00e9</title>"), std::string::npos);
}

} // namespace
} // namespace at2ansi
