// The record that the public library ends a text with (AppendSauce) is the
// one the command's --sauce writes, byte for byte: from a file, whose
// record is known before the text, and from a pipe, whose record comes
// after it. The screen that a record shapes (SauceScreen, and in C
// at2ansi_shape_screen) is the one the command's --html and -w lay out.
#include "tests/command_runner.hpp"

#include <at2ansi/at2ansi.h>
#include <at2ansi/at2ansi.hpp>

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace at2ansi {
namespace {

using namespace at2ansi::testing;

// Written here byte by byte, as an art tool leaves a record.
std::string RecordOf(std::uint16_t width, std::uint16_t rows, std::uint8_t flags, std::uint8_t dataType,
                     const std::vector<std::string>& comments)
{
    Sauce record;
    std::string("From a BBS").copy(record.Title, 10);
    std::string("Nimbrel").copy(record.Author, 7);
    std::string("19960704").copy(record.Date, 8);
    record.DataType = dataType;
    record.TInfo1 = width;
    record.TInfo2 = rows;
    record.Flags = flags;
    record.CommentLines = static_cast<std::uint8_t>(comments.size());
    for (std::size_t line = 0; line < comments.size(); ++line)
        comments[line].copy(record.Comments[line], 64);
    std::string bytes;
    WriteSauce(record, bytes);
    return bytes;
}

std::string Screen()
{
    std::string text;
    for (int row = 0; row < 30; ++row)
        text += "@1" + std::string(1, "0123456789ABCDEF"[row % 16]) + "@row " + std::to_string(row) +
                std::string(static_cast<std::size_t>(row * 7), '\xdb') + "\r\n";
    return text + "@4F@\x1b[1;5mlast";
}

struct Choice {
    std::vector<std::string> Flags;
    Options Chosen;
};

// The library's bytes for `file`, its record given before the text, in
// pieces of `size`.
std::string LibraryBytes(const std::string& file, Options options, std::size_t size)
{
    Sauce input;
    bool found = ReadSauce(file, input);
    options.AppendSauce = true;
    options.Date = "20261225";
    options.InputSauce = found ? &input : nullptr;
    // The command lays a screen out in the iCE colours that a record known before it asks for.
    if (options.InputSauce && input.DataType == 1 && (input.Flags & 1) != 0)
        options.Ice = true;
    Converter converter(options);
    std::string converted;
    for (std::size_t at = 0; at < file.size(); at += size)
        converter.ConvertPiece(std::string_view(file).substr(at, size), converted);
    converter.Finish(converted);
    return converted;
}

class SauceLibrary : public ::testing::Test {
protected:
    TempDir Dir;
};

TEST_F(SauceLibrary, WritesTheRecordThatTheCommandWrites)
{
    const std::string text = Screen();
    const std::string files[] = {
        text,
        text + RecordOf(0, 0, 0, 1, {}),
        text + RecordOf(132, 99, 0x13, 1, {"first comment", "second"}),
        text + RecordOf(40, 7, 0, 1, {}),
        text + RecordOf(2000, 7, 1, 1, {"too wide"}),
        text + RecordOf(132, 3, 1, 5, {}), // a binary screen: nothing of it carries over
        text + "\x1a" + "after the end" + RecordOf(0, 0, 0, 1, {}), // its bytes after the Ctrl-Z are no text
    };
    Options ice, narrow, wide;
    ice.Ice = true;
    narrow.Width = 40;
    wide.Width = 132;
    wide.Ice = true;
    Options titled;
    titled.Title = "\u2591 Title \u00e9";
    titled.Author = "";
    titled.Group = "\u2588 group";
    const Choice choices[] = {
        {{}, {}},
        {{"--ice"}, ice},
        {{"-w", "40"}, narrow},
        {{"-w", "132", "--ice"}, wide},
        {{"--title=\u2591 Title \u00e9", "--author=", "--group=\u2588 group"}, titled},
    };
    const std::vector<std::string> epoch = {"SOURCE_DATE_EPOCH=1798156800"}; // 2026-12-25
    for (const std::string& file : files) {
        WriteFile(Dir / "in.txt", file);
        for (const Choice& choice : choices) {
            std::vector<std::string> args = {"-q", "--sauce"};
            args.insert(args.end(), choice.Flags.begin(), choice.Flags.end());
            std::vector<std::string> fromFile = args;
            fromFile.push_back("in.txt");
            Outcome run = RunCommand({.Args = fromFile, .Environment = epoch}, Dir.Path);
            ASSERT_EQ(run.Status, 0) << run.Stderr;
            std::string described = (choice.Flags.empty() ? "no flags" : choice.Flags[0]) + " on a file of " +
                                    std::to_string(file.size()) + " bytes";
            for (std::size_t size : {std::size_t{1}, std::size_t{7}, file.size() + 1})
                EXPECT_TRUE(LibraryBytes(file, choice.Chosen, size) == run.Stdout)
                    << described << " in pieces of " << size;

            std::string received;
            auto feed = [&](int descriptor) {
                EXPECT_EQ(write(descriptor, file.data(), file.size()), static_cast<long>(file.size()));
            };
            Outcome piped = RunWithPipes({.Args = args, .Environment = epoch}, Dir.Path, feed, CollectInto(received));
            ASSERT_EQ(piped.Status, 0) << piped.Stderr;
            // A pipe is read to its end before its text, so its record shapes the output as a file's does.
            EXPECT_TRUE(received == run.Stdout) << described << " from a pipe";
        }
    }
}

// A record of a character screen with every field that shapes one.
std::string ScreenRecord(const char* title, const char* author, const char* group, std::uint16_t width,
                         std::uint8_t flags, const char* font, std::uint8_t dataType = 1)
{
    Sauce record;
    std::string(title).copy(record.Title, sizeof record.Title - 1);
    std::string(author).copy(record.Author, sizeof record.Author - 1);
    std::string(group).copy(record.Group, sizeof record.Group - 1);
    std::string(font).copy(record.Font, sizeof record.Font - 1);
    record.DataType = dataType;
    record.TInfo1 = width;
    record.Flags = flags;
    std::string bytes;
    WriteSauce(record, bytes);
    return bytes;
}

struct Shaping {
    std::vector<std::string> Flags;
    Options Chosen; // Title, Author and Group as the flags give them
    bool InC;       // the C interface takes the record's author and group alone
    unsigned CFlags;
};

// The library's bytes for `file` as a program shapes its screen by the
// file's record, in pieces of `size`.
std::string ShapedBytes(const std::string& file, Options options, std::size_t size)
{
    Sauce input;
    options.InputSauce = ReadSauce(file, input) ? &input : nullptr;
    options.SauceScreen = true;
    options.Untitled = "in.txt";
    Converter converter(options);
    std::string converted;
    for (std::size_t at = 0; at < file.size(); at += size)
        converter.ConvertPiece(std::string_view(file).substr(at, size), converted);
    converter.Finish(converted);
    return converted;
}

int Collect(void* context, const char* data, std::size_t size)
{
    static_cast<std::string*>(context)->append(data, size);
    return 0;
}

// The same through the C interface, which takes the record's author and
// group: the file's whole text, and its record where it has one.
std::string ShapedInC(const std::string& file, const Shaping& shaping)
{
    static at2ansi_sauce input;
    at2ansi_sauce_init(&input);
    at2ansi_converter* converter = nullptr;
    std::string converted;
    EXPECT_EQ(at2ansi_open(shaping.CFlags, shaping.Chosen.Width, &converter), AT2ANSI_OK);
    if (shaping.Chosen.Date) {
        EXPECT_EQ(at2ansi_set_date(converter, shaping.Chosen.Date), AT2ANSI_OK);
    }
    bool found = at2ansi_sauce_read(file.data(), file.size(), &input) == AT2ANSI_OK;
    if (found) {
        EXPECT_EQ(at2ansi_set_sauce(converter, &input), AT2ANSI_OK);
        EXPECT_EQ(at2ansi_shape_screen(converter, &input, "in.txt"), AT2ANSI_OK);
    } else if (shaping.CFlags & AT2ANSI_HTML) {
        EXPECT_EQ(at2ansi_set_title(converter, "in.txt"), AT2ANSI_OK); // as a page without a record is titled
    }
    EXPECT_EQ(at2ansi_convert(converter, file.data(), file.size(), Collect, &converted), AT2ANSI_OK);
    EXPECT_EQ(at2ansi_finish(converter, Collect, &converted), AT2ANSI_OK);
    at2ansi_free(converter);
    return converted;
}

TEST_F(SauceLibrary, ShapesTheScreenThatTheCommandShapes)
{
    const std::string text = Screen();
    const std::string files[] = {
        text,
        text + ScreenRecord("Harbour", "Nimbrel", "Tidewater", 132, 1, "IBM VGA50"),
        text + ScreenRecord("", "", "Tidewater", 0, 0, "Amiga Topaz 1"), // no title: the file's name
        text + ScreenRecord("   ", "Nimbrel", "", 40, 1, ""),              // a blank one too
        text + ScreenRecord("<Wide> & \xdb", "A \"quoted\" one", "G", 2000, 0, "IBM VGA"),
        text + ScreenRecord("Binary", "Nimbrel", "Tidewater", 160, 1, "IBM VGA", 5), // only its text fields count
    };
    Options page, titled, rows, utf8Rows, widePage, recorded;
    page.Html = true;
    titled.Html = true;
    titled.Title = "Given \u2591";
    titled.Author = "Someone";
    titled.Group = "";
    rows.Width = 40;
    utf8Rows.Width = 80;
    utf8Rows.Utf8 = true;
    widePage.Html = true;
    widePage.Width = 100;
    recorded.Width = 80;
    recorded.AppendSauce = true;
    recorded.Date = "20261225";
    const Shaping shapings[] = {
        {{"--html"}, page, true, AT2ANSI_HTML},
        {{"--html", "--title=Given \u2591", "--author=Someone", "--group="}, titled, false, 0},
        {{"-w", "40"}, rows, true, AT2ANSI_DEFAULT},
        {{"-u", "-w", "80"}, utf8Rows, true, AT2ANSI_UTF8},
        {{"--html", "-w", "100"}, widePage, true, AT2ANSI_HTML},
        {{"-w", "80", "--sauce"}, recorded, true, AT2ANSI_SAUCE},
    };
    const std::vector<std::string> epoch = {"SOURCE_DATE_EPOCH=1798156800"}; // 2026-12-25
    for (const std::string& file : files) {
        WriteFile(Dir / "in.txt", file);
        for (const Shaping& shaping : shapings) {
            std::vector<std::string> args = {"-q"};
            args.insert(args.end(), shaping.Flags.begin(), shaping.Flags.end());
            args.push_back("in.txt");
            Outcome run = RunCommand({.Args = args, .Environment = epoch}, Dir.Path);
            ASSERT_EQ(run.Status, 0) << run.Stderr;
            std::string described = shaping.Flags[0] + " on a file of " + std::to_string(file.size()) + " bytes";
            for (std::size_t size : {std::size_t{1}, std::size_t{7}, file.size() + 1})
                EXPECT_TRUE(ShapedBytes(file, shaping.Chosen, size) == run.Stdout)
                    << described << " in pieces of " << size;
            if (shaping.InC) {
                EXPECT_TRUE(ShapedInC(file, shaping) == run.Stdout) << described << " in C";
            }
        }
    }
}

TEST(SauceScreen, OnlyShapesWhenAsked)
{
    const std::string file = Screen() + ScreenRecord("Harbour", "Nimbrel", "Tidewater", 132, 1, "IBM VGA50");
    Sauce input;
    ASSERT_TRUE(ReadSauce(file, input));
    for (bool rows : {false, true}) {
        SCOPED_TRACE(rows ? "rows" : "a page");
        Options plain;
        plain.Html = !rows;
        plain.Width = rows ? 40 : 0;
        Options given = plain;
        given.InputSauce = &input; // read for the record alone
        Options shaped = given;
        shaped.SauceScreen = true;
        const std::string unshaped = Convert(file, plain);
        EXPECT_EQ(Convert(file, given), unshaped);
        EXPECT_NE(Convert(file, shaped), unshaped);
        plain.SauceScreen = true; // with no record to shape it
        EXPECT_EQ(Convert(file, plain), unshaped);
    }
}

TEST(SauceScreen, TheCInterfaceShapesBeforeTheTextAlone)
{
    static at2ansi_sauce input;
    at2ansi_sauce_init(&input);
    input.tinfo1 = 132;
    at2ansi_converter* converter = nullptr;
    ASSERT_EQ(at2ansi_open(AT2ANSI_HTML, 0, &converter), AT2ANSI_OK);
    std::string converted;
    EXPECT_EQ(at2ansi_shape_screen(nullptr, &input, nullptr), AT2ANSI_NULL_ARGUMENT);
    EXPECT_EQ(at2ansi_shape_screen(converter, nullptr, nullptr), AT2ANSI_NULL_ARGUMENT);
    input.struct_size = 1;
    EXPECT_EQ(at2ansi_shape_screen(converter, &input, nullptr), AT2ANSI_BAD_STRUCT);
    input.struct_size = sizeof input;
    EXPECT_EQ(at2ansi_convert(converter, "@1F@", 4, Collect, &converted), AT2ANSI_OK);
    EXPECT_EQ(at2ansi_shape_screen(converter, &input, nullptr), AT2ANSI_BAD_ARGUMENT);
    EXPECT_EQ(at2ansi_finish(converter, Collect, &converted), AT2ANSI_OK);
    EXPECT_EQ(at2ansi_shape_screen(converter, &input, nullptr), AT2ANSI_OK);
    std::string shaped;
    EXPECT_EQ(at2ansi_convert(converter, "@1F@", 4, Collect, &shaped), AT2ANSI_OK);
    EXPECT_EQ(at2ansi_finish(converter, Collect, &shaped), AT2ANSI_OK);
    Options wide;
    wide.Html = true;
    wide.Width = 132;
    EXPECT_EQ(shaped, Convert("@1F@", wide));
    at2ansi_free(converter);

    // One that lays nothing out has no screen to shape.
    ASSERT_EQ(at2ansi_open(AT2ANSI_VGA, 0, &converter), AT2ANSI_OK);
    EXPECT_EQ(at2ansi_shape_screen(converter, &input, nullptr), AT2ANSI_OK);
    at2ansi_free(converter);
}

} // namespace
} // namespace at2ansi
