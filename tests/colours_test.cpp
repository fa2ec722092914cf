/*
 * Checks how colours pass between their numberings: PC and ANSI order, the digits of a code and
 * the stored indexes, blinking cells under ice, and RGB or 256-colour values brought down to the
 * sixteen of the VGA palette. These tests walk tables of inputs and fixed results, and the RGB one
 * also sends the palette itself through the search. The last test runs a whole conversion to HTML
 * and compares the colour rules in its style sheet.
 */
#include "lib/conversion/colours.hpp"

#include <at2ansi/at2ansi.hpp>

#include <gtest/gtest.h>

#include <string>

namespace at2ansi {
namespace {

TEST(Colours, AnsiNumbersTheColoursRedFirst)
{
    // PC colour, and the ANSI digit of the same colour.
    const int pairs[][2] = {{0, 0}, {1, 4}, {2, 2}, {3, 6}, {4, 1}, {5, 5}, {6, 3}, {7, 7}};
    // One function serves both directions, since the reordering is its own inverse: 1 becomes 4
    // and 4 becomes 1.
    for (const auto& pair : pairs) {
        EXPECT_EQ(OtherColourOrder(pair[0]), pair[1]) << "PC colour " << pair[0];
        EXPECT_EQ(OtherColourOrder(pair[1]), pair[0]) << "ANSI colour " << pair[1];
    }
}

// A background digit of 8 or more loses 8 and adds 128 to the foreground index instead. Digits 9
// and 15 thus become background 1 and foreground 143.
TEST(Colours, ABrightBackgroundDigitBlinksOnItsDarkForm)
{
    struct Case {
        unsigned Background, Foreground;
        ColourCode Expected;
    };
    const Case cases[] = {
        {0, 7, {0, 7}}, {7, 15, {7, 15}}, {8, 0, {0, 128}}, {9, 15, {1, 143}}, {15, 8, {7, 136}},
    };
    for (const Case& c : cases) {
        ColourCode colours = ColoursOfDigits(c.Background, c.Foreground);
        EXPECT_EQ(colours.BackgroundIndex, c.Expected.BackgroundIndex) << c.Background << "," << c.Foreground;
        EXPECT_EQ(colours.ForegroundIndex, c.Expected.ForegroundIndex) << c.Background << "," << c.Foreground;
        EXPECT_EQ(IsBlinking(colours), c.Background >= 8);
        // The blink must not leak into the foreground: index 143 has to read back as 15.
        EXPECT_EQ(ForegroundOf(colours), static_cast<int>(c.Foreground));
    }
}

// Only a cell that blinks while ice is on changes: its background goes up by 8, so 3 becomes 11,
// and the blink is cleared. With either one off, both values come back as given.
TEST(Colours, IceShowsABlinkingCellSteadyOnTheBrightBackground)
{
    struct Case {
        int Background;
        bool Blink, Ice;
        int ShownBackground;
        bool ShownBlink;
    };
    const Case cases[] = {
        {3, false, false, 3, false}, {3, true, false, 3, true}, {3, false, true, 3, false}, {3, true, true, 11, false},
        {0, true, true, 8, false},   {7, true, true, 15, false},
    };
    for (const Case& c : cases) {
        ShownColours shown = ShownWithIce(c.Background, c.Blink, c.Ice);
        EXPECT_EQ(shown.Background, c.ShownBackground) << c.Background << " " << c.Blink << " " << c.Ice;
        EXPECT_EQ(shown.Blink, c.ShownBlink) << c.Background << " " << c.Blink << " " << c.Ice;
    }
}

TEST(Colours, AnRgbColourTakesTheNearestOfThePalette)
{
    struct Case {
        int Red, Green, Blue, Expected;
    };
    // The greys sit on both sides of the midpoints: 42 is nearer to 0 than to 85, 43 the reverse,
    // and 127 and 128 part in the same way between 85 and 170. The orange 255,128,0 differs from
    // both 6 and 12 by 43 in green and by 85 in one other channel, and the lower number is
    // expected.
    const Case cases[] = {
        {0, 0, 0, 0},         {255, 255, 255, 15},  {0xAA, 0x55, 0, 6},   {0x55, 0x55, 0xFF, 9},
        {0, 0, 85, 0},        // halfway between black and blue: the lower number
        {0, 0, 86, 1},        {42, 42, 42, 0},      {43, 43, 43, 8},      {127, 127, 127, 8},
        {128, 128, 128, 7},   {255, 0, 0, 4},       {255, 128, 0, 6},     {128, 0, 128, 5},
        {255, 255, 0, 14},    {1, 2, 3, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NearestVgaColour(c.Red, c.Green, c.Blue), c.Expected) << c.Red << "," << c.Green << "," << c.Blue;
    // Each palette entry must find itself, which also shows that no two entries are the same
    // colour. An entry is packed as red, green, blue from the high byte down.
    for (int colour = 0; colour < 16; ++colour) {
        auto rgb = static_cast<int>(VgaPalette[colour]);
        EXPECT_EQ(NearestVgaColour(rgb >> 16, rgb >> 8 & 0xFF, rgb & 0xFF), colour);
    }
}

TEST(Colours, ATerminalsTwoHundredAndFiftySixTakeTheirNearest)
{
    // The index, and the VGA colour it stands for.
    const int pairs[][2] = {
        // The sixteen, in ANSI's order: 1 is red, 12 bright blue.
        {0, 0}, {1, 4}, {4, 1}, {7, 7}, {8, 8}, {9, 12}, {12, 9}, {15, 15},
        // The cube: 16 is black, 196 its red, 21 its blue, 231 its white.
        {16, 0}, {21, 1}, {28, 2}, {52, 4}, {94, 6}, {196, 4}, {201, 13}, {208, 6}, {214, 14}, {226, 14}, {231, 15},
        // The greys, 8 to 238.
        {232, 0}, {239, 8}, {243, 8}, {244, 7}, {251, 7}, {255, 15},
    };
    // The greys rise by 10 a step, so index 243 is 118, nearer to 85 and hence colour 8, while 244
    // is 128, nearer to 170 and hence colour 7.
    for (const auto& pair : pairs)
        EXPECT_EQ(VgaColourOf256[static_cast<std::size_t>(pair[0])], pair[1]) << "index " << pair[0];
}

// The page is light grey on black, as the PC's screen, and names every
// colour of the VGA palette in a class of its own.
TEST(Colours, ThePageHasAClassForEachColourOfThePalette)
{
    const char* const css[16] = {"#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa",
                                 "#aa5500", "#aaaaaa", "#555555", "#5555ff", "#55ff55", "#55ffff",
                                 "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};
    std::string expected;
    for (int colour = 0; colour < 16; ++colour) {
        std::string number = std::to_string(colour);
        expected += ".f" + number + " { color: " + css[colour] + "; }\n";
        expected += ".b" + number + " { background: " + css[colour] + "; }\n";
    }
    Options options;
    options.Html = true;
    // Even empty input yields the page with its full style sheet, so no text is needed here.
    std::string page = Convert("", options);
    EXPECT_NE(page.find("body { margin: 0; padding: 1em; background: #000; }\n"), std::string::npos);
    EXPECT_NE(page.find("line-height: normal; color: #aaa; background: #000; }\n"), std::string::npos);
    std::size_t start = page.find(".f0 {");
    // The test has to stop here if the rule is absent, because substr throws when given npos as
    // its start.
    ASSERT_NE(start, std::string::npos);
    // The rules are compared as one block, so their order counts too: foreground then background
    // for each colour, from 0 to 15, with nothing in between.
    EXPECT_EQ(page.substr(start, expected.size()), expected);
    // The 8 is the length of "</style>", which must follow at once: the colour rules are the last
    // in the sheet.
    EXPECT_EQ(page.compare(start + expected.size(), 8, "</style>"), 0);
}

} // namespace
} // namespace at2ansi
