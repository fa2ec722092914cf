// The record that the public library ends a text with (AppendSauce) is the
// one the command's --sauce writes, byte for byte: from a file, whose
// record is known before the text, and from a pipe, whose record comes
// after it.
#include "tests/command_runner.hpp"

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

} // namespace
} // namespace at2ansi
