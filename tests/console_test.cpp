// The console and the interrupt keys, on a real pseudo-terminal.
#include "command_runner.hpp"

#include <at2ansi/at2ansi.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

namespace at2ansi::testing {
namespace {

const std::string Title = "                Nimbrel @-CODE to Ansi converter version 1.3";
// Tests compare this with the whole of run.Screen, so one stray byte on the terminal makes them
// fail.
const std::string ClearAndTitle = "\x1b[2J\x1b[H" + Title + "\r\n";

// GoogleTest builds a new fixture object for each test, so no two tests share a Dir.
struct Console : ::testing::Test {
    TempDir Dir;
};

// Waits until the output file has grown to `size` bytes.
bool WaitForOutput(const std::filesystem::path& path, std::uintmax_t size)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::error_code error;
    // On failure file_size returns the largest uintmax_t, which is not below `size`; testing error
    // as well keeps the loop waiting while the file does not exist yet.
    while (std::filesystem::file_size(path, error) < size || error) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

TEST_F(Console, ShowsTheTitleButKeepsItOutOfTheConvertedText)
{
    TerminalRun run = StartOnTerminal({"-"}, Dir.Path);
    FeedInput(run, "@1F@hello");
    CloseInput(run);
    EXPECT_EQ(WaitForExit(run), 0);
    EXPECT_EQ(run.Screen, ClearAndTitle);
    EXPECT_EQ(ReadFile(Dir / ".stdout"), "\x1b[0;1;44mhello");
}

TEST_F(Console, CtrlCEndsTheRunAtOnce)
{
    TerminalRun run = StartOnTerminal({"-", "out.ans"}, Dir.Path);
    ASSERT_TRUE(WaitForScreen(run, ClearAndTitle));
    // Text without at-signs converts to itself, so the output has to reach exactly text.size()
    // bytes and can be compared with the input.
    const std::string text(400000, 'a');
    FeedInput(run, text);
    // The input is a pipe: all that came is converted and written before
    // the command waits for more, and stays when Ctrl-C ends the run there.
    ASSERT_TRUE(WaitForOutput(Dir / "out.ans", text.size()));
    Type(run, "\x03");
    // CloseInput is not called in this test, so the exit has to come from the key and not from the
    // end of input.
    EXPECT_EQ(WaitForExit(run), 255);
    EXPECT_EQ(ReadFile(Dir / "out.ans"), text);
    EXPECT_EQ(run.Screen, ClearAndTitle);
}

TEST_F(Console, CtrlBackslashIsNoticedOnlyAtTheEnd)
{
    TerminalRun run = StartOnTerminal({"-", "out.ans"}, Dir.Path);
    ASSERT_TRUE(WaitForScreen(run, ClearAndTitle));
    std::string text;
    // Each round adds 30 characters, so 10000 rounds make exactly 300000, and the cut at 150000
    // below falls between two lines.
    while (text.size() < 300000)
        text += "@1E@yellow on blue @07@plain\r\n";
    FeedInput(run, text.substr(0, 150000));
    // A terminal turns Ctrl-backslash into SIGQUIT by default. Half the text is still to come, so
    // comparing the output with all of it shows that conversion went on after the key.
    Type(run, "\x1c");
    // Give the terminal time to deliver the signal before the input ends.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    FeedInput(run, text.substr(150000));
    CloseInput(run);
    EXPECT_EQ(WaitForExit(run), 255);
    EXPECT_EQ(ReadFile(Dir / "out.ans"), Convert(text));
    // The notice reads ^C although Ctrl-backslash was typed.
    EXPECT_EQ(run.Screen, ClearAndTitle + "^C\r\n");
}

TEST_F(Console, ABackgroundJobLeavesTheTerminalAloneAndConvertsToTheEnd)
{
    WriteFile(Dir / "in.txt", "@1F@hello");
    TerminalRun run = StartOnTerminal({"in.txt", "out.ans"}, Dir.Path, {.InBackground = true});
    CloseInput(run);
    EXPECT_EQ(WaitForExit(run), 0);
    EXPECT_EQ(ReadFile(Dir / "out.ans"), "\x1b[0;1;44mhello");
    // Not even the title may appear here, unlike in a foreground run without -q.
    EXPECT_EQ(run.Screen, "");
}

TEST_F(Console, QuietLeavesTheTerminalAloneButForTheBreakNotice)
{
    TerminalRun run = StartOnTerminal({"-q", "-", "out.ans"}, Dir.Path);
    FeedInput(run, "@1F@quiet");
    // With -q there is no title to wait for, so a fixed pause gives the command time to start
    // before the key is typed.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Type(run, "\x1c");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    CloseInput(run);
    EXPECT_EQ(WaitForExit(run), 255);
    EXPECT_EQ(ReadFile(Dir / "out.ans"), "\x1b[0;1;44mquiet");
    EXPECT_EQ(run.Screen, "^C\r\n");
}

// Input typed on the terminal waits for the user, who is told how to end it;
// a file or a pipe needs no word.
TEST_F(Console, SaysHowToEndInputTypedOnTheTerminal)
{
    const std::string notice = "at2ansi: reading the screen from the terminal; end it with Ctrl-D\r\n";
    // The empty list is the run without arguments: it shows the title before the notice and
    // converts to .stdout. `quiet` below is simply whether the list has entries.
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"-q", "-", "out.ans"}}) {
        TerminalRun run = StartOnTerminal(args, Dir.Path, {.ErrorsOnTerminal = true, .InputFromTerminal = true});
        ASSERT_TRUE(WaitForScreen(run, notice));
        // The newline completes the line, so Ctrl-D comes on an empty one and is read as end of
        // input. After unfinished text it would only hand that text over.
        Type(run, "@1F@typed\n\x04");
        EXPECT_EQ(WaitForExit(run), 0);
        bool quiet = !args.empty();
        EXPECT_EQ(run.Screen, (quiet ? "" : ClearAndTitle) + notice);
        EXPECT_EQ(ReadFile(Dir / (quiet ? "out.ans" : ".stdout")), "\x1b[0;1;44mtyped\n");
    }

    WriteFile(Dir / "in.txt", "@1F@hello");
    // The file and the pipe carry the same text, so one expected result serves both runs.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"in.txt"}, {"-"}}) {
        TerminalRun run = StartOnTerminal(args, Dir.Path, {.ErrorsOnTerminal = true});
        FeedInput(run, "@1F@hello");
        CloseInput(run);
        EXPECT_EQ(WaitForExit(run), 0);
        EXPECT_EQ(run.Screen, ClearAndTitle) << args[0];
        EXPECT_EQ(ReadFile(Dir / ".stdout"), "\x1b[0;1;44mhello");
    }
}

TEST_F(Console, HelpAndVersionLeaveTheTerminalAlone)
{
    for (const std::string option : {"--help", "-h", "--version"}) {
        TerminalRun run = StartOnTerminal({option}, Dir.Path);
        CloseInput(run);
        EXPECT_EQ(WaitForExit(run), 0);
        // Only the screen and the exit status are checked, not the text these options print.
        EXPECT_EQ(run.Screen, "") << option;
    }
}

} // namespace
} // namespace at2ansi::testing
