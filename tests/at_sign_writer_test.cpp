// The at-sign writer held to its contract by playing: what it writes,
// converted with no option and played at the same width, shows the screen
// it was given.
#include "lib/conversion/colour_sequence.hpp"
#include "lib/screen/forms.hpp"
#include "conversion_model.hpp"
#include "played_screen.hpp"
#include "random_ansi.hpp"

#include <at2ansi/at2ansi.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace at2ansi::testing {
namespace {

struct Reversed {
    std::string Text;
    std::uint64_t RawSequences = 0;
    std::uint64_t BlankedCtrlZ = 0;
};

// The rows of a played screen written by the writer, as the layout writes them.
Reversed WriteRows(const PlayedRows& rows, int width)
{
    AtSignWriter writer = MakeAtSignWriter();
    Reversed reversed;
    std::vector<char> room(AtSignRowRoom(width));
    for (const std::vector<Cell>& row : rows)
        reversed.Text.append(room.data(), FormatAtSignRow(row.data(), width, width, writer, room.data()));
    std::vector<char> end(AtSignEndRoom);
    reversed.Text.append(end.data(), FinishAtSignText(writer, end.data()));
    reversed.RawSequences = writer.RawSequences;
    reversed.BlankedCtrlZ = writer.BlankedCtrlZ;
    return reversed;
}

Options ReverseAt(int width)
{
    Options options;
    options.Width = static_cast<unsigned>(width);
    options.Reverse = true;
    return options;
}

// The library's --reverse; raw ANSI is told by its escapes, as no cell
// holds one.
Reversed ReverseOf(std::string_view ansi, int width)
{
    Reversed reversed;
    reversed.Text = Convert(ansi, ReverseAt(width));
    reversed.RawSequences = static_cast<std::uint64_t>(std::count(reversed.Text.begin(), reversed.Text.end(), '\x1b'));
    return reversed;
}

// The same, in pieces of `size` bytes.
std::string ReverseInPieces(std::string_view ansi, int width, std::size_t size)
{
    Converter converter(ReverseAt(width));
    std::string text;
    for (std::size_t at = 0; at < ansi.size(); at += size)
        converter.ConvertPiece(ansi.substr(at, size), text);
    converter.Finish(text);
    return text;
}

void ExpectSameScreen(std::string_view ansi, int width, const Reversed& reversed, const std::string& label)
{
    std::string difference = DifferenceOf(PlayAnsi(ansi, width), PlayAtSigns(reversed.Text, width));
    EXPECT_EQ(difference, "") << label << "\ninput: " << Escaped(ansi) << "\nwidth: " << width
                              << "\nwritten: " << Escaped(reversed.Text);
}

// Text that reads as a code, and colour changes within a read, written
// back exact: plain where some plain text gives the cells, raw ANSI where
// none does.
TEST(AtSignWriter, LiteralAtSignsShowAsDrawn)
{
    const char* const red = "\x1b[31m";
    const char* const blue = "\x1b[34m";
    struct Case {
        std::string Ansi;
        int Width;
        bool Raw; // no plain text gives the cells
    };
    const Case cases[] = {
        {"@1F@", 80, true},
        {"@CLS@", 80, true},
        {"@ZZ@", 80, false},
        {"@G1x@", 80, false},
        {"you@@example.org", 80, false},
        {"mail@", 80, false},                             // at a row's end
        {"abc@\r\n1F@", 80, false},                       // a read across the row's end
        {"abcdefghi@1F@", 10, true},                      // in the last column, the code on the next row
        {"abcdefghi@xyz", 10, false},                     // in the last column, the read running on
        {"abcdefghi@", 10, false},                        // in the last column of the last row
        {"@@1F@", 80, false},                             // the first at-sign's read takes the code
        {"x@1F@", 80, true},
        {"@1F@@1F@", 80, true},
        {std::string("@") + red + "x", 80, true},         // the colour changes in the first cell read
        {std::string("@ab") + blue + "c", 80, true},      // in the third
        {std::string("@abc") + blue + "d", 80, true},     // in the fourth
        {std::string("@abcd") + blue + "e", 80, false},   // after the read
        {std::string("@@") + red + "@", 80, true},
        {std::string(red) + "@1F" + blue + "@", 80, true},
        {"@1Fx@", 80, true},
        {"@1L@", 80, false},
        {"@1LS@", 80, true},
        {"@0", 80, false},
        {"\x1b[44m @1F@\x1b[0m", 80, true},
    };
    for (const Case& c : cases) {
        Reversed reversed = ReverseOf(c.Ansi, c.Width);
        ExpectSameScreen(c.Ansi, c.Width, reversed, "case " + Escaped(c.Ansi));
        EXPECT_EQ(reversed.RawSequences > 0, c.Raw) << Escaped(c.Ansi) << " -> " << Escaped(reversed.Text);
    }
}

// The plain cases written as a sysop would: the colours first, then the
// text, doubled or dropped at-signs where the read needs them.
TEST(AtSignWriter, WritesTheShortestPlainText)
{
    struct Case {
        const char* Ansi;
        int Width;
        const char* Written;
    };
    const Case cases[] = {
        {"you@@example.org", 80, "@07@you@@example.org\r\n"},
        {"@ZZ@", 80, "@07@@ZZ@\r\n"},
        {"@G1x@", 80, "@07@@G1x@@\r\n\r\r"},
        {"\x1b[1;33;44mhi\x1b[0m there", 80, "@1E@hi@07@ there\r\n"},
        {"abcd", 4, "@07@abcd"},
        {"\x1b[44m  \x1b[1;33mx", 80, "@1E@  x\r\n"},
        {"\r\n\r\nx", 80, "\r\n\r\n@07@x\r\n"},
        {"abc@", 4, "@07@abc@\r\r\r\r"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Escaped(ReverseOf(c.Ansi, c.Width).Text), Escaped(c.Written)) << Escaped(c.Ansi);
}

TEST(AtSignWriter, CtrlZGlyphShowsInARead)
{
    const Cell cells[] = {{'@', 7, 0, false}, {26, 7, 0, false}, {'x', 7, 0, false}, {26, 7, 0, false}};
    PlayedRows rows = {std::vector<Cell>(std::begin(cells), std::end(cells))};
    Reversed reversed = WriteRows(rows, 4);
    EXPECT_EQ(reversed.BlankedCtrlZ, 0u);
    EXPECT_EQ(DifferenceOf(rows, PlayAnsi(Convert(reversed.Text), 4, false)), "") << Escaped(reversed.Text);
    // Outside any read it has no form: a blank, counted.
    rows[0][0].Char = 'y';
    reversed = WriteRows(rows, 4);
    EXPECT_EQ(reversed.BlankedCtrlZ, 2u);
    EXPECT_EQ(DifferenceOf(rows, PlayAnsi(Convert(reversed.Text), 4, false), true), "") << Escaped(reversed.Text);
}

} // namespace
} // namespace at2ansi::testing

namespace at2ansi::testing {
namespace {

constexpr int Widths[] = {1, 40, 80, 132, 1000};
constexpr unsigned RoundTrips = 10000;

// Random ANSI screens: written back and converted, they play as drawn.
TEST(AtSignWriter, RandomScreensComeBackAsDrawn)
{
    for (unsigned seed = 1; seed <= RoundTrips; ++seed) {
        std::mt19937 random(seed);
        const int width = Widths[random() % std::size(Widths)];
        const std::string ansi = RandomAnsi(random, random() % 700);
        Reversed reversed = ReverseOf(ansi, width);
        std::string difference = DifferenceOf(PlayAnsi(ansi, width), PlayAtSigns(reversed.Text, width));
        ASSERT_EQ(difference, "") << "seed " << seed << ", width " << width << "\ninput: " << Escaped(ansi)
                                  << "\nwritten: " << Escaped(reversed.Text);
        const std::size_t size = 1 + random() % (ansi.size() + 1);
        ASSERT_EQ(Escaped(ReverseInPieces(ansi, width, size)), Escaped(reversed.Text))
            << "seed " << seed << ", width " << width << ", pieces of " << size << "\ninput: " << Escaped(ansi);
    }
}

// Random at-sign texts, converted, written back and converted again, play
// as they did.
TEST(AtSignWriter, RandomAtSignTextsComeBackAsTheyPlayed)
{
    for (unsigned seed = 1; seed <= RoundTrips; ++seed) {
        std::mt19937 random(seed);
        const int width = Widths[random() % std::size(Widths)];
        const std::string text = RandomAtSignText(random, random() % 700);
        Reversed reversed = ReverseOf(Convert(text), width);
        std::string difference = DifferenceOf(PlayAtSigns(text, width), PlayAtSigns(reversed.Text, width));
        ASSERT_EQ(difference, "") << "seed " << seed << ", width " << width << "\ntext: " << Escaped(text)
                                  << "\nwritten: " << Escaped(reversed.Text);
    }
}

} // namespace
} // namespace at2ansi::testing

namespace at2ansi::testing {
namespace {

// Screens whose reads never end within the search's window, across full
// rows: the best way so far is written, and the rest still fits.
TEST(AtSignWriter, ReadsLongerThanTheWindowStillFit)
{
    const char* const runs[] = {"@", "@1", "@1F", "@@1F@", "@\x1b[34m@\x1b[31m"};
    for (int width : {1000, 7}) {
        for (const char* run : runs) {
            std::string ansi;
            while (ansi.size() < 40 * SearchWindow)
                ansi += run;
            Reversed reversed = ReverseOf(ansi, width);
            ExpectSameScreen(ansi, width, reversed, std::string("run ") + Escaped(run));
        }
    }
}

} // namespace
} // namespace at2ansi::testing

namespace at2ansi::testing {
namespace {

// What the writer rests on where plain text fails: raw colours at any
// place of a read break it, and the model of the conversion, as the
// converter, passes them through untouched with the characters around them,
// whatever comes after.
TEST(AtSignWriter, RawColoursBreakAReadInTheModel)
{
    const char* const reads[] = {"@", "@1", "@1F", "@CL", "@@@"};
    const char* const after[] = {"@", "@@", "1F@", "x", ""};
    for (int foreground = 0; foreground < 16; ++foreground)
        for (int background = 0; background < 8; ++background)
            for (bool blink : {false, true}) {
                SequenceText sequence;
                StartForegroundCode(sequence, static_cast<std::int16_t>(foreground + (blink ? BlinkOffset : 0)));
                sequence.Append(colour_tables::Background[background].View());
                const std::string raw(sequence.View());
                for (const char* read : reads)
                    for (const char* next : after) {
                        const std::string text = read + raw + next;
                        const std::string tail = ModelConvert(next);
                        EXPECT_EQ(Escaped(ModelConvert(text)), Escaped(read + raw + tail)) << Escaped(text);
                        EXPECT_EQ(Escaped(Convert(text)), Escaped(ModelConvert(text))) << Escaped(text);
                    }
            }
}

} // namespace
} // namespace at2ansi::testing

namespace at2ansi::testing {
namespace {

// A random at-sign text of characters, codes, near-codes and line breaks
// alone: plain text that gives its own screen.
std::string RandomPlainAtSignText(std::mt19937& random, std::size_t length)
{
    static const char* const pieces[] = {"@ZZ@", "@G1x@", "@1L@", "@@", "@", "@0", "\r\n", "you@@example.org"};
    std::string text;
    while (text.size() < length) {
        unsigned roll = random() % 100;
        if (roll < 20) {
            text += '@';
            text += "0123456789ABCDEFabcdef"[random() % 22];
            text += "0123456789ABCDEFabcdef"[random() % 22];
            text += '@';
        } else if (roll < 35) {
            text += pieces[random() % std::size(pieces)];
        } else if (roll < 45) {
            text += static_cast<char>(128 + random() % 128);
        } else if (roll < 60) {
            text += '@';
        } else if (roll < 75) {
            text += "0123456789abcdefLS"[random() % 18];
        } else {
            text += static_cast<char>(' ' + random() % 95);
        }
    }
    return text;
}

// Where some plain text gives the cells, the writer finds plain text: a
// screen played from plain at-sign text comes back with no raw ANSI.
TEST(AtSignWriter, PlainScreensComeBackPlain)
{
    for (unsigned seed = 1; seed <= RoundTrips; ++seed) {
        std::mt19937 random(seed);
        const int width = Widths[random() % std::size(Widths)];
        const std::string text = RandomPlainAtSignText(random, random() % 400);
        Reversed reversed = ReverseOf(Convert(text), width);
        ASSERT_EQ(reversed.RawSequences, 0u) << "seed " << seed << ", width " << width << "\ntext: " << Escaped(text)
                                              << "\nwritten: " << Escaped(reversed.Text);
    }
}

} // namespace
} // namespace at2ansi::testing

namespace at2ansi::testing {
namespace {

// What a text could not be given as asked is told once, as that text
// ends, and the next text starts with nothing to tell.
TEST(AtSignWriter, TellsOnceEachTextWhatFellShort)
{
    std::vector<std::string> told;
    Options options = ReverseAt(80);
    options.Warn = [](void* context, const char* message) {
        static_cast<std::vector<std::string>*>(context)->push_back(message);
    };
    options.WarnContext = &told;
    Converter converter(options);
    std::string text;
    converter.ConvertPiece("@1F@ and @2E@, @CLS@", text);
    EXPECT_TRUE(told.empty());
    converter.Finish(text);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], "the screen holds at-signs that read as codes where no plain at-sign text shows them: raw "
                       "ANSI colours break their reads");
    converter.ConvertPiece("you@@example.org", text);
    converter.Finish(text);
    EXPECT_EQ(told.size(), 1u);

    options.Utf8 = true;
    told.clear();
    Convert("\xe2\x82\xac \xe2\x82\xac", options);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], "U+20AC at line 1, column 1 has no code page 437 form: written as '?', as is any other");
}

} // namespace
} // namespace at2ansi::testing
