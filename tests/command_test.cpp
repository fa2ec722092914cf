// The command end to end, on real files in a fresh folder.
#include "command_runner.hpp"

#include <at2ansi/at2ansi.h>
#include <at2ansi/at2ansi.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <future>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace at2ansi::testing {
namespace {

// The first digit of a code is the background and the second the foreground, in PC colour numbers:
// 1E is yellow on blue, which ANSI spells 1;33 and 44, while 07 is the plain reset. At-signs round
// other text, zz here, and a code cut short at the end come out as they went in, as do the bytes
// above 127.
const std::string Screen = "Hi @1E@there@07@\r\n@CLS@@zz@ 50% \xb0\xb1\xb2 @1";
const std::string ConvertedScreen =
    "Hi \x1b[0;1;33;44mthere\x1b[0m\r\n\x1b[2J@zz@ 50% \xb0\xb1\xb2 @1";

// GoogleTest makes a new Command object for each test, so each starts in an empty folder and
// leaves no file for the next. Run executes inside that folder, which is why the tests can pass
// bare names such as in.txt.
struct Command : ::testing::Test {
    TempDir Dir;

    Outcome Run(Invocation invocation) { return RunCommand(invocation, Dir.Path); }
};

TEST_F(Command, ConvertsAFileIntoAFile)
{
    WriteFile(Dir / "in.txt", Screen);
    Outcome outcome = Run({{"in.txt", "out.ans"}});
    EXPECT_EQ(outcome.Status, 0);
    EXPECT_EQ(outcome.Stderr, "");
    EXPECT_EQ(outcome.Stdout, "");
    EXPECT_EQ(ReadFile(Dir / "out.ans"), ConvertedScreen);
}

TEST_F(Command, StandardStreamsStandInForMissingPaths)
{
    WriteFile(Dir / "in.txt", Screen);
    const std::string in = (Dir / "in.txt").string();
    // The braces fill Args first and StdinPath second. The first entry leaves StdinPath at
    // /dev/null, so its text can only have come from the named file; the others name no input file
    // and have to read what is redirected.
    const Invocation invocations[] = {
        {{"in.txt"}},                      // the converted text alone on standard output
        {{}, in},                          // standard input to standard output
        {{"", ""}, in},
        {{"-", "-"}, in},
    };
    for (const Invocation& invocation : invocations) {
        Outcome outcome = Run(invocation);
        EXPECT_EQ(outcome.Status, 0);
        EXPECT_EQ(outcome.Stdout, ConvertedScreen);
        EXPECT_EQ(outcome.Stderr, "");
    }
    EXPECT_EQ(Run({{"-", "out.ans"}, in}).Status, 0);
    EXPECT_EQ(ReadFile(Dir / "out.ans"), ConvertedScreen);
}

TEST_F(Command, ReplacesAnExistingOutput)
{
    WriteFile(Dir / "in.txt", "@4F@short");
    // The old content is far longer than the new, so an output opened without truncation would
    // still end in a run of o's and fail the comparison.
    WriteFile(Dir / "out.ans", std::string(10000, 'o'));
    EXPECT_EQ(Run({{"in.txt", "out.ans"}}).Status, 0);
    EXPECT_EQ(ReadFile(Dir / "out.ans"), "\x1b[0;1;41mshort");
}

TEST_F(Command, CtrlZEndsTheFile)
{
    // The literal is in two parts because a hex escape takes every hex digit after it: in one
    // piece, the d of dropped would join the 1a. The code before the Ctrl-Z must still be written
    // although no text follows it.
    WriteFile(Dir / "in.txt", std::string("kept@0E@\x1a" "dropped"));
    EXPECT_EQ(Run({{"in.txt"}}).Stdout, "kept\x1b[0;1;33m");
}

TEST_F(Command, LargeInputsConvertExactly)
{
    std::string text;
    for (int i = 0; text.size() < 600000; ++i)
        text += "line " + std::to_string(i) + " @" + "0123456789abcdef"[i % 16] + "7@text@CLS@ @x\n";
    WriteFile(Dir / "in.txt", text);
    EXPECT_EQ(Run({{"in.txt", "out.ans"}}).Status, 0);
    EXPECT_EQ(ReadFile(Dir / "out.ans"), Convert(text));
}

TEST_F(Command, AnInputThatCannotBeOpenedIsReportedAndLeavesTheOutputAlone)
{
    std::filesystem::create_directory(Dir / "folder");
    WriteFile(Dir / "out.ans", "precious");
    struct Case {
        std::string Input, Message;
    };
    const Case cases[] = {
        {"missing.txt", "at2ansi: cannot open input 'missing.txt': No such file or directory\n"},
        {"folder", "at2ansi: cannot open input 'folder': Is a directory\n"},
    };
    for (const Case& c : cases) {
        // The output already exists with known content: if the command opened it for writing
        // before the input, it would be empty by the time the error showed.
        Outcome outcome = Run({{c.Input, "out.ans"}});
        EXPECT_EQ(outcome.Status, 1);
        EXPECT_EQ(outcome.Stderr, c.Message);
        EXPECT_EQ(ReadFile(Dir / "out.ans"), "precious");
    }
    EXPECT_EQ(Run({{"missing.txt", "new.ans"}}).Status, 1);
    EXPECT_FALSE(std::filesystem::exists(Dir / "new.ans"));
}

TEST_F(Command, AnOutputThatCannotBeCreatedIsReported)
{
    WriteFile(Dir / "in.txt", Screen);
    Outcome outcome = Run({{"in.txt", "no/such/folder/out.ans"}});
    EXPECT_EQ(outcome.Status, 1);
    EXPECT_EQ(outcome.Stderr,
              "at2ansi: cannot open output 'no/such/folder/out.ans': No such file or directory\n");
}

TEST_F(Command, AFullDeviceIsReported)
{
    WriteFile(Dir / "in.txt", Screen);
    // /dev/full opens like a file and fails each write with ENOSPC, so the error arises while
    // writing and not while opening. The second run reaches the same device through a redirected
    // descriptor, for which the command was given no path, hence the other wording.
    Outcome outcome = Run({{"in.txt", "/dev/full"}});
    EXPECT_EQ(outcome.Status, 1);
    EXPECT_EQ(outcome.Stderr, "at2ansi: cannot write output '/dev/full': No space left on device\n");

    outcome = Run({{"in.txt"}, "/dev/null", "/dev/full"});
    EXPECT_EQ(outcome.Status, 1);
    EXPECT_EQ(outcome.Stderr, "at2ansi: cannot write standard output: No space left on device\n");
}

TEST_F(Command, RefusesToWriteOverItsInput)
{
    WriteFile(Dir / "in.txt", Screen);
    std::filesystem::create_symlink("in.txt", Dir / "symlink.txt");
    std::filesystem::create_hard_link(Dir / "in.txt", Dir / "hardlink.txt");
    struct Case {
        Invocation Call;
        std::string Message;
    };
    const std::string in = (Dir / "in.txt").string();
    // The comparison has to be of files and not of names, since the links and ./in.txt are all
    // spelt differently from in.txt. Where in.txt is the standard output, AppendStdout is true:
    // the runner would otherwise empty the file while redirecting, before the command could
    // refuse.
    const Case cases[] = {
        {{{"in.txt", "in.txt"}}, "at2ansi: input 'in.txt' and output 'in.txt' are the same file\n"},
        {{{"in.txt", "./in.txt"}}, "at2ansi: input 'in.txt' and output './in.txt' are the same file\n"},
        {{{"in.txt", "symlink.txt"}}, "at2ansi: input 'in.txt' and output 'symlink.txt' are the same file\n"},
        {{{"hardlink.txt", "in.txt"}}, "at2ansi: input 'hardlink.txt' and output 'in.txt' are the same file\n"},
        {{{"in.txt"}, "/dev/null", in, true}, "at2ansi: input 'in.txt' and standard output are the same file\n"},
        {{{"-", "in.txt"}, in}, "at2ansi: standard input and output 'in.txt' are the same file\n"},
    };
    for (const Case& c : cases) {
        Outcome outcome = Run(c.Call);
        EXPECT_EQ(outcome.Status, 1);
        EXPECT_EQ(outcome.Stderr, c.Message);
        EXPECT_EQ(ReadFile(Dir / "in.txt"), Screen);
    }
    // A device that keeps nothing may be both.
    EXPECT_EQ(Run({{"/dev/null", "/dev/null"}}).Status, 0);
    EXPECT_EQ(Run({{"-", "/dev/null"}, "/dev/null"}).Status, 0);
}

TEST_F(Command, AnswersHelpAndVersionAmongTheOptions)
{
    Outcome help = Run({{"--help"}});
    EXPECT_EQ(help.Status, 0);
    EXPECT_EQ(help.Stdout.rfind("Usage: at2ansi [OPTION]... [INPUT [OUTPUT]]\n", 0), 0u);
    for (const std::string option : {"--utf8", "--vga", "--quiet", "--version"})
        EXPECT_NE(help.Stdout.find(option), std::string::npos) << option;
    std::istringstream lines(help.Stdout);
    std::string words; // the help as one line, its wrapping undone
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LT(line.size(), 80u) << line; // a terminal of 80 columns shows each whole
        // A blank line has no first non-space character; min turns npos into the line's length,
        // and substr then gives an empty string where npos would throw.
        words += " " + line.substr(std::min(line.find_first_not_of(' '), line.size()));
    }
    // -w's N is the screen's width, which a terminal as wide would not show rightly.
    EXPECT_NE(words.find("N is the width of the screen that the text was made for (1 to 1000 columns, 80 for "
                         "PC screens), not the terminal's"),
              std::string::npos)
        << words;
    EXPECT_EQ(Run({{"-h"}}).Stdout, help.Stdout);
    EXPECT_EQ(Run({{"-uh"}}).Stdout, help.Stdout);
    Outcome version = Run({{"--version"}});
    EXPECT_EQ(version.Status, 0);
    EXPECT_EQ(version.Stdout, "at2ansi " EXPECTED_VERSION "\n");
    EXPECT_EQ(Run({{"-q", "--version"}}).Stdout, version.Stdout);

    // Among the paths too, however many there are.
    EXPECT_EQ(Run({{"in.txt", "--version"}}).Stdout, version.Stdout);
    // Three paths would otherwise be refused for the extra operand, and in.txt in the check above
    // does not exist yet: the answer to help or version comes ahead of both complaints.
    EXPECT_EQ(Run({{"a.txt", "b.txt", "c.txt", "--help"}}).Stdout, help.Stdout);

    // After "--", and spelt as a path, they are file names.
    WriteFile(Dir / "--help", "@1F@x");
    EXPECT_EQ(Run({{"./--help"}}).Stdout, "\x1b[0;1;44mx");
    EXPECT_EQ(Run({{"--", "--help"}}).Stdout, "\x1b[0;1;44mx");
    WriteFile(Dir / "in.txt", "@1F@y");
    EXPECT_EQ(Run({{"in.txt", "--", "--version"}}).Status, 0);
    EXPECT_EQ(ReadFile(Dir / "--version"), "\x1b[0;1;44my");

    EXPECT_EQ(Run({{"--version"}, "/dev/null", "/dev/full"}).Stderr,
              "at2ansi: cannot write standard output: No space left on device\n");
}

// Options stand before, between or after the paths, as GNU tools take
// them; "--" ends them, and "-" is a path.
TEST_F(Command, OptionsComeAnywhereAmongThePaths)
{
    WriteFile(Dir / "in.txt", "@1F@\xdb@CLS@");
    WriteFile(Dir / "-u", "@1F@dash");
    const std::string terminal = "\x1b[0;1;44m\xdb\x1b[2J";
    // With -u the block 0xdb becomes U+2588, the clear is followed by a move to the home position,
    // and the colour is reset at the end. The two strings therefore differ, and each case shows
    // whether -u was taken.
    const std::string utf8 = "\x1b[0;1;44m\u2588\x1b[2J\x1b[H\x1b[0m";
    struct Case {
        std::vector<std::string> Args;
        std::string Stdout;
        // Left empty it also stands for no file at all, because ReadFile gives an empty string for
        // a path it cannot open. That is why out.ans is removed before each case.
        std::string Output = {}; // what out.ans holds then
    };
    const Case cases[] = {
        {{"in.txt"}, terminal},
        {{"-u", "in.txt"}, utf8},
        {{"--utf8", "in.txt"}, utf8},
        {{"-uq", "in.txt"}, utf8},               // bundled
        {{"-q", "-u", "in.txt"}, utf8},
        {{"in.txt", "-u"}, utf8},
        {{"in.txt", "-w", "1", "-"}, "\x1b[0;1;44m\xdb\x1b[0m\r\n"},
        {{"in.txt", "out.ans", "-u"}, "", utf8},
        {{"in.txt", "-u", "out.ans"}, "", utf8},
        {{"-", "-q"}, terminal},                 // "-" is a path
        {{"in.txt", "-"}, terminal},
        {{"--", "-u"}, "\x1b[0;1;44mdash"},      // after "--", a path
        {{"-u", "--", "-u"}, "\x1b[0;1;44mdash\x1b[0m"},
        {{"-u", "--", "-", "out.ans"}, "", utf8},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(Dir / "out.ans");
        Invocation call{c.Args};
        call.StdinPath = (Dir / "in.txt").string();
        Outcome outcome = Run(call);
        EXPECT_EQ(outcome.Status, 0) << c.Args[0];
        EXPECT_EQ(outcome.Stdout, c.Stdout) << c.Args[0] << " " << c.Args.back();
        EXPECT_EQ(ReadFile(Dir / "out.ans"), c.Output) << c.Args[0] << " " << c.Args.back();
    }
    // No option was taken for a file name.
    EXPECT_EQ(ReadFile(Dir / "-u"), "@1F@dash");
    EXPECT_FALSE(std::filesystem::exists(Dir / "-q"));
    EXPECT_FALSE(std::filesystem::exists(Dir / "-w"));
}

// With POSIXLY_CORRECT set, the first path ends the options.
TEST_F(Command, PosixlyCorrectEndsTheOptionsAtTheFirstPath)
{
    WriteFile(Dir / "in.txt", "@1F@\xdb");
    Invocation call{{"-q", "in.txt", "-u"}};
    call.Environment = {"POSIXLY_CORRECT=1"};
    Outcome outcome = Run(call);
    EXPECT_EQ(outcome.Status, 0);
    EXPECT_EQ(outcome.Stderr, "");
    // The byte 0xdb is still raw, not U+2588, so -u was taken as the output's name and not as an
    // option too.
    EXPECT_EQ(ReadFile(Dir / "-u"), "\x1b[0;1;44m\xdb");

    call.Args = {"in.txt", "out.ans", "-u"};
    outcome = Run(call);
    EXPECT_EQ(outcome.Status, 1);
    EXPECT_EQ(outcome.Stderr, "at2ansi: extra operand '-u'\nTry 'at2ansi --help' for more information.\n");
    EXPECT_FALSE(std::filesystem::exists(Dir / "out.ans"));
}

// A third path is refused before anything is opened: a shell's `*.txt`
// that finds three files no longer writes the first over the second.
TEST_F(Command, AThirdPathIsRefusedBeforeAnythingIsOpened)
{
    const std::string files[] = {"a.txt", "b.txt", "c.txt"};
    for (const std::string& name : files)
        WriteFile(Dir / name, "@1F@" + name);
    const std::string refusal = "at2ansi: extra operand 'c.txt'\nTry 'at2ansi --help' for more information.\n";
    Invocation globbed{{"-q"}};
    // The shell runs in the test's folder and expands *.txt in sorted order, so the command gets
    // -q a.txt b.txt c.txt. Taking just the first two as input and output would overwrite b.txt
    // with the converted a.txt.
    globbed.Shell = "\"$@\" *.txt";
    Outcome outcome = Run(globbed);
    EXPECT_EQ(outcome.Status, 1);
    EXPECT_EQ(outcome.Stderr, refusal);
    EXPECT_EQ(outcome.Stdout, "");
    for (const std::string& name : files)
        EXPECT_EQ(ReadFile(Dir / name), "@1F@" + name) << name;

    // The output is not even created, and an input that is missing is not
    // what the message is about.
    for (const char* first : {"a.txt", "missing.txt"}) {
        outcome = Run({{first, "new.ans", "c.txt", "d.txt"}});
        EXPECT_EQ(outcome.Status, 1) << first;
        EXPECT_EQ(outcome.Stderr, refusal) << first;
        EXPECT_FALSE(std::filesystem::exists(Dir / "new.ans")) << first;
    }
    // An empty path counts as an operand like any other: the second here stands for standard
    // output, and the third is one too many.
    EXPECT_EQ(Run({{"a.txt", "", ""}}).Stderr,
              "at2ansi: extra operand ''\nTry 'at2ansi --help' for more information.\n");
}

TEST_F(Command, RefusesAnUnknownOptionBeforeOpeningAnything)
{
    WriteFile(Dir / "out.ans", "precious");
    struct Case {
        std::string Option, Reason;
    };
    // The C interface's message for the same width.
    const std::string range = at2ansi_error_message(AT2ANSI_BAD_WIDTH);
    EXPECT_EQ(range, "the width must be 1 to 1000 columns");
    // Long options are spelt in full; a message names what the user typed.
    const Case cases[] = {
        {"-x", "unknown option '-x'"},
        {"--colour", "unknown option '--colour'"},
        {"-ux", "unknown option 'x' in '-ux'"},
        {"-u-", "unknown option '-' in '-u-'"},
        {"-u-q", "unknown option '-' in '-u-q'"},
        {"--u", "unknown option '--u'"},
        {"--q", "unknown option '--q'"},
        {"--h", "unknown option '--h'"},
        {"--ut", "unknown option '--ut'"},
        {"--ver", "unknown option '--ver'"},
        {"--UTF8", "unknown option '--UTF8'"},
        {"--quiet=yes", "option '--quiet' takes no value, in '--quiet=yes'"},
        // A screen is 1 to 1000 columns wide, as the message says.
        {"-w0", "invalid value '0' for option 'w' in '-w0': " + range},
        {"--width=1001", "invalid value '1001' for option '--width': " + range},
        {"--width=", "invalid value '' for option '--width': " + range},
        {"-uw12a", "invalid value '12a' for option 'w' in '-uw12a': " + range},
        {"--width=-5", "invalid value '-5' for option '--width': " + range},
        {"--width=01000", "invalid value '01000' for option '--width': " + range},
        {"--html=yes", "option '--html' takes no value, in '--html=yes'"},
    };
    for (const Case& c : cases) {
        // The input does not exist, so a command that opened files first, or that passed over the
        // option, would complain about missing.txt instead.
        Outcome outcome = Run({{c.Option, "missing.txt", "out.ans"}});
        EXPECT_EQ(outcome.Status, 1) << c.Option;
        EXPECT_EQ(outcome.Stderr, "at2ansi: " + c.Reason + "\nTry 'at2ansi --help' for more information.\n");
        EXPECT_EQ(ReadFile(Dir / "out.ans"), "precious");
    }
}

// An option that does nothing with the others given says so, one line
// each, and the run goes on as it would without it.
TEST_F(Command, SaysWhichOptionsDoNothing)
{
    // Background 9 has the high bit set, which means blink, or a bright background under iCE
    // colours. An --ice that took effect where it is expected to be idle would therefore show in
    // the output.
    WriteFile(Dir / "in.txt", "@9F@\xdb@CLS@");
    struct Case {
        std::vector<std::string> Args, Without; // the same run without the idle options
        std::string Warnings;
    };
    const std::string ice = "at2ansi: --ice does nothing without --html, --svg, -w, --vga or --sauce\n";
    const Case cases[] = {
        {{"--ice"}, {}, ice},
        {{"-u", "--ice"}, {"-u"}, ice},
        {{"--title=T"}, {}, "at2ansi: --title does nothing without --sauce, --html or --svg\n"},
        {{"--author", "A", "--group=G", "-w80"}, {"-w80"},
         "at2ansi: --author does nothing without --sauce, --html or --svg\n"
         "at2ansi: --group does nothing without --sauce, --html or --svg\n"},
        {{"--html", "-u"}, {"--html"}, "at2ansi: -u does nothing with --html\n"},
        {{"--vga", "--utf8", "--html"}, {"--html"},
         "at2ansi: -u does nothing with --html\nat2ansi: --vga does nothing with --html\n"},
        {{"--svg", "--vga", "-u"}, {"--svg"},
         "at2ansi: -u does nothing with --svg\nat2ansi: --vga does nothing with --svg\n"},
        {{"--info", "--svg"}, {"--info"}, "at2ansi: --svg does nothing with --info\n"},
        // --info converts nothing, so nothing that shapes the conversion counts.
        {{"--info", "-u", "--vga", "-w", "80", "--ice", "--sauce", "--title=T"}, {"--info"},
         "at2ansi: -u does nothing with --info\nat2ansi: --vga does nothing with --info\n"
         "at2ansi: -w does nothing with --info\nat2ansi: --ice does nothing with --info\n"
         "at2ansi: --sauce does nothing with --info\nat2ansi: --title does nothing with --info\n"},
        {{"--info", "--html"}, {"--info"}, "at2ansi: --html does nothing with --info\n"},
        {{"--info", "-r"}, {"--info"}, "at2ansi: -r does nothing with --info\n"},
        // Each of these does something.
        {{"--ice", "--vga"}, {"--ice", "--vga"}, ""},
        {{"--ice", "-w", "40"}, {"--ice", "-w", "40"}, ""},
        {{"--ice", "--sauce"}, {"--ice", "--sauce"}, ""},
        {{"--html", "--ice", "--title=T", "--author=A", "--group=G"},
         {"--html", "--ice", "--title=T", "--author=A", "--group=G"}, ""},
        {{"--svg", "--ice", "--title=T", "--author=A"}, {"--svg", "--ice", "--title=T", "--author=A"}, ""},
        {{"--sauce", "--title=T"}, {"--sauce", "--title=T"}, ""},
        {{"-u", "--vga", "-w", "80"}, {"-u", "--vga", "-w", "80"}, ""},
        {{"--info", "-q"}, {"--info", "-q"}, ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> with = c.Args, without = c.Without;
        with.push_back("in.txt");
        without.push_back("in.txt");
        // Both runs get the same SOURCE_DATE_EPOCH, so output that carries a date stays equal even
        // when midnight falls between them. Only Args changes before the second run.
        Invocation dated{with, "/dev/null", "", false, {"SOURCE_DATE_EPOCH=0"}};
        Outcome outcome = Run(dated);
        dated.Args = without;
        Outcome plain = Run(dated);
        EXPECT_EQ(outcome.Status, 0) << c.Args[0];
        EXPECT_EQ(outcome.Stderr, c.Warnings) << c.Args[0];
        EXPECT_EQ(outcome.Stdout, plain.Stdout) << c.Args[0];
        EXPECT_EQ(plain.Stderr, "") << c.Args[0];
    }
    // The run goes on, and ends as it would.
    Outcome failed = Run({{"--ice", "missing.txt"}});
    EXPECT_EQ(failed.Status, 1);
    // The warning stands ahead of the error, as the options are judged before the input is opened.
    EXPECT_EQ(failed.Stderr, ice + "at2ansi: cannot open input 'missing.txt': No such file or directory\n");
}

TEST_F(Command, EachOptionThroughFilesAndPipes)
{
    const std::string screen = "\xc9\xcd\xbb\r\n\xba@1E@ Welcome @07@\xba\r\n@CLS@\xb0\xb1\xb2";
    WriteFile(Dir / "screen.txt", screen);
    // The two arrays go together by index: set 1, Utf8, is asked for on the command line by -u,
    // and set 3 by -u --vga. A new entry needs its partner at the same place, and the loop's bound
    // raised.
    const Options optionSets[] = {{}, {.Utf8 = true}, {.Vga = true}, {.Utf8 = true, .Vga = true}};
    const std::vector<std::string> flags[] = {{}, {"-u"}, {"--vga"}, {"-u", "--vga"}};
    for (std::size_t i = 0; i < 4; ++i) {
        std::string expected = Convert(screen, optionSets[i]);
        std::vector<std::string> toFile = flags[i], toStdout = flags[i];
        toFile.insert(toFile.end(), {"screen.txt", "screen.ans"});
        toStdout.push_back("-");
        EXPECT_EQ(Run({toFile}).Status, 0);
        EXPECT_EQ(ReadFile(Dir / "screen.ans"), expected) << i;
        Invocation piped{toStdout};
        piped.StdinPath = (Dir / "screen.txt").string();
        EXPECT_EQ(Run(piped).Stdout, expected) << i;
        std::string received;
        // A code such as @1E@ may then arrive in separate reads, and the command has to hold the
        // unfinished part until the rest comes.
        auto feed = [&](int descriptor) {
            for (char c : screen) // a byte at a time, as a slow feed sends it
                EXPECT_EQ(write(descriptor, &c, 1), 1);
        };
        auto drain = CollectInto(received);
        EXPECT_EQ(RunWithPipes({flags[i]}, Dir.Path, feed, drain).Status, 0);
        EXPECT_EQ(received, expected) << i;
    }
}

TEST_F(Command, ALiveFeedEndsAtItsCtrlZ)
{
    // The feed stays open after its Ctrl-Z: the command ends without waiting
    // for the rest, with and without a screen laid out.
    const std::string feedText = "@1F@live\r\n\x1a";
    const std::vector<std::string> flagSets[] = {{}, {"-u"}, {"-w", "80"}};
    for (const std::vector<std::string>& flags : flagSets) {
        std::promise<void> drained;
        std::future<void> done = drained.get_future();
        bool endedWhileOpen = false;
        // The feed writes up to the Ctrl-Z, keeps its descriptor open and waits for the drain, and
        // the drain finishes only when the command's output ends. A command that waited for the
        // end of its input would run out the 20 seconds; the feed then returns and its pipe is
        // closed, so the test fails instead of hanging.
        auto feed = [&](int descriptor) {
            EXPECT_EQ(write(descriptor, feedText.data(), feedText.size()), static_cast<long>(feedText.size()));
            endedWhileOpen = done.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        };
        std::string received;
        auto collect = CollectInto(received);
        auto drain = [&](int descriptor) {
            collect(descriptor);
            drained.set_value();
        };
        Invocation invocation{flags};
        invocation.Args.insert(invocation.Args.begin(), "-q");
        EXPECT_EQ(RunWithPipes(invocation, Dir.Path, feed, drain).Status, 0);
        std::string label = flags.empty() ? "no flags" : flags[0];
        EXPECT_TRUE(endedWhileOpen) << label;
        Options options;
        options.Utf8 = !flags.empty() && flags[0] == "-u";
        // The set of two words is -w 80; for the others a width of 0 stands for no -w at all.
        options.Width = flags.size() == 2 ? 80 : 0;
        EXPECT_EQ(received, Convert(feedText, options)) << label;
    }
}

TEST_F(Command, LaysTheScreenOutThroughFilesAndPipes)
{
    // The cursor move to row 5, column 70 lies past the right edge at widths 1, 7 and 40, and <&>
    // are characters that a page or an image has to escape. Background 9 tells --ice from blink.
    const std::string screen = "\xc9\xcd\xbb\r\n\xba@9E@ Welcome @07@\xba\x1b[5;70H<&>\r\n@CLS@\xb0\xb1\xb2";
    WriteFile(Dir / "screen.txt", screen);
    struct Case {
        std::vector<std::string> Flags;
        Options Choices;
    };
    const Case cases[] = {
        {{"-w", "80"}, {.Width = 80}},
        {{"-uw1"}, {.Utf8 = true, .Width = 1}},
        {{"--width=132", "--vga", "--ice"}, {.Vga = true, .Ice = true, .Width = 132}},
        {{"--html"}, {.Html = true}},
        {{"--html", "--ice", "--width", "40"}, {.Html = true, .Ice = true, .Width = 40}},
        {{"--reverse"}, {.Width = 80, .Reverse = true}},
        {{"-r", "-w", "7"}, {.Width = 7, .Reverse = true}},
        // An image's rows are counted in a first pass: a pipe's in the file it is kept in.
        {{"--svg"}, {.Svg = true}},
        {{"--svg", "--ice", "-w1"}, {.Ice = true, .Width = 1, .Svg = true}},
    };
    for (const Case& c : cases) {
        // A page is titled with the input's file name, or "stdin".
        Options fromFile = c.Choices, fromStdin = c.Choices;
        // The file is passed as ./screen.txt below, so the title has to be the bare name without
        // its folder.
        fromFile.Title = "screen.txt";
        fromStdin.Title = "stdin";
        std::vector<std::string> toFile = c.Flags;
        toFile.insert(toFile.end(), {"./screen.txt", "screen.out"});
        EXPECT_EQ(Run({toFile}).Status, 0);
        EXPECT_EQ(ReadFile(Dir / "screen.out"), Convert(screen, fromFile)) << c.Flags[0];
        std::string received;
        auto feed = [&](int descriptor) {
            for (char c : screen)
                EXPECT_EQ(write(descriptor, &c, 1), 1);
        };
        auto drain = CollectInto(received);
        EXPECT_EQ(RunWithPipes({c.Flags}, Dir.Path, feed, drain).Status, 0);
        EXPECT_EQ(received, Convert(screen, fromStdin)) << c.Flags[0];
    }
}

// A record of a screen 40 columns wide in iCE colours, titled, with
// `comments` lines of comments: the Ctrl-Z that ends the text, the comment
// block and the record.
std::string RecordAfterText(int comments)
{
    Sauce record;
    std::strcpy(record.Title, "Art");
    std::strcpy(record.Author, "Someone");
    std::strcpy(record.Font, "IBM VGA");
    record.TInfo1 = 40;
    record.TInfo2 = 7;
    record.Flags = 1;
    record.CommentLines = static_cast<std::uint8_t>(comments);
    for (int line = 0; line < comments; ++line)
        std::strcpy(record.Comments[line], "a comment");
    std::string bytes;
    // WriteSauce puts the Ctrl-Z first. The tests rely on that when they drop it with substr(1) to
    // get a record that follows its text directly.
    WriteSauce(record, bytes);
    return bytes;
}

// The runs that read the input's record before its text, from a file or a
// pipe alike: the record's width, iCE flag and title shape their output.
const std::vector<std::vector<std::string>> RecordReadings = {
    {"--html"}, {"--svg"}, {"--sauce"}, {"--sauce", "-w", "100"}, {"--info"}, {"--reverse"}, {"--reverse", "--sauce"},
};

// Joins the words for failure messages, with a space before each but the first: the three words
// -r, -w and 60 become "-r -w 60".
std::string Spelt(const std::vector<std::string>& args)
{
    std::string line;
    for (const std::string& arg : args)
        line += (line.empty() ? "" : " ") + arg;
    return line;
}

TEST_F(Command, TheTextEndsWhereItsRecordBeginsCtrlZOrNot)
{
    // The first line is 1 + 5 + 60 = 66 columns long, so it wraps at the record's 40 columns but
    // not at 80 or 100. A reading that missed the record's width would lay it out differently.
    const std::string text = "@C1@\xdb art " + std::string(60, 'x') + "\r\nend";
    struct Case {
        std::string Name, Text, Record;
    };
    const Case cases[] = {
        {"a record", text, RecordAfterText(0)},
        {"comments and a record", text, RecordAfterText(2)},
        {"a record alone", "", RecordAfterText(0)},
    };
    for (const Case& c : cases) {
        WriteFile(Dir / "ended.ans", c.Text + c.Record);
        WriteFile(Dir / "unended.ans", c.Text + c.Record.substr(1));
        auto readings = RecordReadings;
        readings.push_back({"-w", "80"}); // from a file only: a pipe is shown as it comes
        for (const auto& reading : readings) {
            std::vector<std::string> ended = reading, unended = reading;
            ended.push_back("ended.ans");
            unended.push_back("unended.ans");
            // The two files differ by one byte, the Ctrl-Z, and in their names. Equal pages from
            // both, and from standard input, also mean that the title comes from the record and
            // not from the file name.
            Outcome expected = Run({ended}), fromPath = Run({unended});
            Invocation redirected{reading, (Dir / "unended.ans").string()};
            EXPECT_EQ(fromPath.Status, 0) << c.Name << ", " << Spelt(reading);
            EXPECT_EQ(fromPath.Stdout, expected.Stdout) << c.Name << ", " << Spelt(reading);
            EXPECT_EQ(Run(redirected).Stdout, expected.Stdout) << c.Name << ", " << Spelt(reading);
            std::size_t records = 0;
            // Counts the records in the output by their SAUCE00 signature; moving on by one after
            // a match keeps find from returning the same place. The input's own record must not
            // slip through as text, so one is expected with --sauce and none without it.
            for (std::size_t at = 0; (at = fromPath.Stdout.find("SAUCE00", at)) != std::string::npos; ++at)
                ++records;
            EXPECT_EQ(records, static_cast<std::size_t>(std::count(reading.begin(), reading.end(), "--sauce"))) << c.Name << ", " << Spelt(reading);
        }
        // With no option the bytes up to a Ctrl-Z are the text, a record's among them.
        EXPECT_EQ(Run({{"unended.ans"}}).Stdout, Convert(c.Text + c.Record.substr(1))) << c.Name;
    }
}

// An ANSI screen written back as at-sign text: as wide as -w, else its
// record, else 80; with --sauce its record made true of the text, an ASCII
// file, for the board reads the codes.
TEST_F(Command, ReverseTakesTheRecordsWidthAndWritesItTrue)
{
    // Fifty blocks at 40 columns make one row of 40 and one of 10, and menu@@board makes a third,
    // which is the 3 expected of TInfo2 below. At -w 60 the blocks fit on one row.
    const std::string ansi = "\x1b[1;33;44m" + std::string(50, '\xdb') + "\x1b[0m\r\nmenu@@board";
    WriteFile(Dir / "menu.ans", ansi + RecordAfterText(0));
    struct Case {
        std::vector<std::string> Flags;
        int Width;
    };
    const Case cases[] = {{{"-r"}, 40}, {{"-r", "-w", "60"}, 60}, {{"-r", "--sauce"}, 40}};
    for (const Case& c : cases) {
        std::vector<std::string> args = c.Flags;
        args.insert(args.end(), {"menu.ans", "menu.txt"});
        Outcome outcome = Run({args});
        EXPECT_EQ(outcome.Status, 0) << Spelt(c.Flags);
        EXPECT_EQ(outcome.Stderr, "") << Spelt(c.Flags);
        // The expected text is made from the screen without its record. Its length then tells the
        // two outcomes apart: without --sauce the file ends there, and with it a record follows.
        const std::string text = Convert(ansi, {.Width = static_cast<unsigned>(c.Width), .Reverse = true});
        const std::string written = ReadFile(Dir / "menu.txt");
        EXPECT_EQ(written.substr(0, text.size()), text) << Spelt(c.Flags);
        if (c.Flags.back() != "--sauce") {
            EXPECT_EQ(written.size(), text.size()) << Spelt(c.Flags);
            continue;
        }
        Sauce record;
        ASSERT_TRUE(ReadSauce(written, record));
        EXPECT_EQ(record.FileType, 0);
        EXPECT_EQ(record.FileSize, text.size());
        EXPECT_EQ(record.TInfo1, 40);
        EXPECT_EQ(record.TInfo2, 3); // the block wraps at 40 columns
        EXPECT_STREQ(record.Title, "Art");
    }
}

// Raw ANSI, and a Ctrl-Z glyph written as a blank, are said once each.
TEST_F(Command, ReverseSaysOnceWhereAtSignTextFallsShort)
{
    // On the screen these are plain characters, but written back unchanged they would be read as
    // colour and clear codes. The three of them together give one message.
    WriteFile(Dir / "codes.ans", "@1F@ and @2E@\r\n@CLS@");
    Outcome outcome = Run({{"-r", "codes.ans", "codes.txt"}});
    EXPECT_EQ(outcome.Status, 0);
    EXPECT_EQ(outcome.Stderr, "at2ansi: the screen holds at-signs that read as codes where no plain at-sign text "
                              "shows them: raw ANSI colours break their reads\n");
    // Neither @@ nor @ZZ@ reads as a code, so there is nothing to warn of.
    WriteFile(Dir / "plain.ans", "you@@example.org @ZZ@");
    EXPECT_EQ(Run({{"-r", "plain.ans", "plain.txt"}}).Stderr, "");
    // At-sign text takes no colours of the terminal's and is no page.
    Outcome idle = Run({{"-r", "--vga", "--html", "plain.ans", "idle.txt"}});
    EXPECT_EQ(idle.Stderr, "at2ansi: --vga does nothing with --reverse\nat2ansi: --html does nothing with --reverse\n");
    EXPECT_EQ(ReadFile(Dir / "idle.txt"), ReadFile(Dir / "plain.txt"));
}

// Under -u the input is UTF-8, read back into code page 437: the first
// character with no form there is named, where it stands, and the record
// still follows the at-sign text, a DOS file.
TEST_F(Command, ReverseReadsUtf8Back)
{
    // The first line holds U+2554, U+2550 and U+2557, which become 0xc9, 0xcd and 0xbb, and an e
    // with an acute accent, which becomes 0x82. The second holds U+20AC twice, which has no byte
    // in code page 437, and between them the arrow U+2192, whose glyph there sits at 0x1a, the
    // Ctrl-Z that ends a text. All three are expected as question marks, under one message.
    WriteFile(Dir / "menu.utf8", "\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97 caf\xc3\xa9\r\n\xe2\x82\xac \xe2\x86\x92 \xe2\x82\xac");
    Outcome outcome = Run({{"-r", "-u", "--sauce", "menu.utf8", "menu.txt"}});
    EXPECT_EQ(outcome.Status, 0);
    EXPECT_EQ(outcome.Stderr, "at2ansi: U+20AC at line 2, column 1 has no code page 437 form: written as '?', as is "
                              "any other\n");
    const std::string written = ReadFile(Dir / "menu.txt");
    // The first Ctrl-Z marks where the record begins, so the cut leaves the text alone; one
    // written for the arrow would cut the text short and fail the comparison.
    EXPECT_EQ(written.substr(0, written.find('\x1a')), "@07@\xc9\xcd\xbb caf\x82\r\n? ? ?\r\n");
}

TEST_F(Command, APipesRecordShapesTheOutputAsAFilesDoes)
{
    std::string big;
    while (big.size() < 300000) // past a block of the input
        big += "@1E@" + std::to_string(big.size()) + std::string(70, '-') + "\r\n";
    // The first two inputs differ only in the Ctrl-Z before the comment block. The third has its
    // record more than 300000 bytes in, and a pipe cannot be wound back, so what came before has
    // to be kept until the record is known.
    const std::string inputs[] = {
        "@C1@blink " + std::string(100, 'x') + RecordAfterText(1),
        "@C1@blink " + std::string(100, 'x') + RecordAfterText(1).substr(1),
        big + RecordAfterText(0),
    };
    for (const std::string& input : inputs) {
        WriteFile(Dir / "art.ans", input);
        for (const auto& reading : RecordReadings) {
            std::vector<std::string> fromFile = reading;
            fromFile.push_back("art.ans");
            Outcome expected = Run({fromFile});
            std::string received;
            auto feed = [&](int descriptor) {
                for (std::size_t at = 0; at < input.size(); at += 4096) // pieces, as a slow writer sends them
                    EXPECT_GT(write(descriptor, input.data() + at, std::min<std::size_t>(4096, input.size() - at)), 0);
            };
            Outcome piped = RunWithPipes({reading}, Dir.Path, feed, CollectInto(received));
            EXPECT_EQ(piped.Status, 0) << Spelt(reading) << ": " << piped.Stderr;
            // Compared inside EXPECT_TRUE, since EXPECT_EQ would print both strings on a failure,
            // and these can run to hundreds of thousands of bytes.
            EXPECT_TRUE(received == expected.Stdout) << Spelt(reading) << " on " << input.size() << " bytes";
        }
    }
}

TEST_F(Command, NothingIsInventedAtTheEnd)
{
    // Each text stops in the middle of what could have become a code. Such an ending cannot be
    // judged until more input comes, and when none does it has to be handed over unchanged,
    // neither dropped nor completed.
    for (const std::string text : {"@1", "mail me @", "@CLS"}) {
        WriteFile(Dir / "in.txt", text);
        EXPECT_EQ(Run({{"in.txt"}}).Stdout, text);
    }
}

} // namespace
} // namespace at2ansi::testing
