// The command under failing devices, odd files and odd names: one clear
// message, exit status 1, and what was already written still there.
#include "command_runner.hpp"

#include <at2ansi/at2ansi.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <linux/loop.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

namespace at2ansi::testing {
namespace {

// Each test gets a fresh fixture and so a folder of its own in Dir. Run hands that folder to
// RunCommand, which is why a test can write Dir / "in.txt" and then name it as plain "in.txt" in
// the arguments and in the expected messages.
struct Faults : ::testing::Test {
    TempDir Dir;

    Outcome Run(Invocation invocation) { return RunCommand(invocation, Dir.Path); }
};

// Some screenfuls of text with codes, a few hundred kilobytes in all.
std::string Screens(std::size_t size)
{
    std::string text;
    // The size is a lower bound: the loop stops after the first whole line that reaches it, so the
    // text may be somewhat longer and never ends inside a line. The running number makes each line
    // different, so a lost or repeated stretch shows up when outputs are compared.
    for (int i = 0; text.size() < size; ++i)
        text += "@1E@Line " + std::to_string(i) + "@07@ of text, @ZZ@ and @CLS@ again\r\n";
    return text;
}

bool StartsWith(const std::string& text, const std::string& prefix)
{
    // A prefix longer than the text gives false, since compare() then sees unequal lengths. An
    // empty prefix gives true, so a caller that expects some output has to check the size as well.
    return text.compare(0, prefix.size(), prefix) == 0;
}

TEST_F(Faults, AWriteThatFailsPartWayKeepsWhatWasWritten)
{
    const std::string text = Screens(400000);
    WriteFile(Dir / "in.txt", text);
    Invocation invocation{{"in.txt", "out.ans"}};
    // The converted text is longer than this limit, so one write has to cross it. The run must
    // count what that write still took: exactly the first 100000 bytes stay in the file, and the
    // message carries the system's text for EFBIG.
    invocation.FileSizeLimit = 100000;
    Outcome outcome = Run(invocation);
    EXPECT_EQ(outcome.Status, 1);
    EXPECT_EQ(outcome.Stderr, "at2ansi: cannot write output 'out.ans': File too large\n");
    EXPECT_EQ(ReadFile(Dir / "out.ans"), Convert(text).substr(0, 100000));
}

TEST_F(Faults, AWriteThatFailsOnceLeavesACleanPrefix)
{
    // Screens framed in code page 437, whose UTF-8 forms under -u take three
    // bytes each: the failure at an odd byte cuts one of them.
    std::string text;
    // Screens(60) gives two lines, 92 bytes, so each turn adds 103 bytes and the box characters
    // come round often enough for a cut to fall among them.
    while (text.size() < 600000)
        text += "\xc9\xcd\xcd\xbb@1E@" + Screens(60) + "\xb0\xb1\xb2";
    WriteFile(Dir / "in.txt", text);
    // Written names the file in Dir where the output ends up, which for the second case is what
    // the command sent to its standard output. Conversion holds the options that make Convert
    // match the arguments in Call.
    struct Case {
        Invocation Call;
        std::string Message, Written;
        Options Conversion;
    };
    const Case cases[] = {
        {{{"in.txt", "out.ans"}}, "at2ansi: cannot write output 'out.ans': Resource temporarily unavailable\n",
         "out.ans", {}},
        {{{"in.txt"}}, "at2ansi: cannot write standard output: Resource temporarily unavailable\n", ".stdout", {}},
        {{{"-u", "in.txt", "out.ans"}},
         "at2ansi: cannot write output 'out.ans': Resource temporarily unavailable\n", "out.ans", {.Utf8 = true}},
    };
    for (const Case& c : cases) {
        // The write that would pass byte 300001 is cut short there, the next one fails with
        // EAGAIN, and those after it work again. A command that went on with later text after the
        // failure would leave a gap in its output.
        Outcome outcome = Run(WithFaults(c.Call, "AT2ANSI_FAIL_WRITE_AT=300001"));
        EXPECT_EQ(outcome.Status, 1);
        EXPECT_EQ(outcome.Stderr, c.Message);
        std::string written = ReadFile(Dir / c.Written);
        // More than 300001 bytes may arrive, as writes work again after the one failure. What
        // counts is the next check: whatever arrived must be the start of the full conversion,
        // with nothing skipped or written twice.
        EXPECT_GE(written.size(), 300001u) << c.Call.Args[0];
        EXPECT_TRUE(StartsWith(Convert(text, c.Conversion), written)) << c.Call.Args[0];
    }
}

TEST_F(Faults, AWriteThatTakesNothingFails)
{
    WriteFile(Dir / "in.txt", Screens(1000));
    // A write that returns 0 sets no errno, so the message has words of its own in place of a
    // system error text. A loop that just tried again after a 0 would never end.
    Outcome outcome = Run(WithFaults({{"in.txt", "out.ans"}}, "AT2ANSI_WRITE_NOTHING=1"));
    EXPECT_EQ(outcome.Status, 1);
    EXPECT_EQ(outcome.Stderr, "at2ansi: cannot write output 'out.ans': the device took nothing of a write\n");
}

TEST_F(Faults, AFullFileSystemIsReported)
{
    std::filesystem::create_directory(Dir / "small");
    // Mounting takes rights that an ordinary user often lacks, so a refusal skips the test and
    // does not fail it.
    if (mount("tmpfs", (Dir / "small").c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a small file system here: " << std::strerror(errno);
    const std::string text = Screens(400000);
    WriteFile(Dir / "in.txt", text);
    Outcome outcome = Run({{"in.txt", "small/out.ans"}});
    // The output has to be read before the file system is detached, because the path no longer
    // leads to it afterwards.
    std::string written = ReadFile(Dir / "small/out.ans");
    umount2((Dir / "small").c_str(), MNT_DETACH);
    EXPECT_EQ(outcome.Status, 1);
    EXPECT_EQ(outcome.Stderr, "at2ansi: cannot write output 'small/out.ans': No space left on device\n");
    // An empty file would also pass the prefix check below, so this one makes sure that something
    // was written before the space ran out.
    EXPECT_GT(written.size(), 0u);
    EXPECT_TRUE(StartsWith(Convert(text), written));
}

// A pipe whose record is wanted before its text is kept in a temporary
// file; where it cannot be, the run says so and writes nothing.
TEST_F(Faults, APipeThatCannotBeKeptInATemporaryFileIsRefused)
{
    const std::string text = Screens(400000);
    // A pipe may take only part of a write, so the loop goes on from the first byte not yet taken.
    auto feed = [&](int descriptor) {
        for (std::size_t at = 0; at < text.size();) {
            ssize_t count = write(descriptor, text.data() + at, text.size() - at);
            if (count <= 0)
                return; // the command has given up
            at += static_cast<std::size_t>(count);
        }
    };
    std::filesystem::create_directory(Dir / "small");
    // A refused mount only drops the cases that need the small file system. The others still run,
    // and the skip is reported at the very end.
    bool mounted = mount("tmpfs", (Dir / "small").c_str(), "tmpfs", 0, "size=64k") == 0;
    struct Case {
        Invocation Call;
        std::string Message;
    };
    std::vector<Case> cases;
    // Each case stores a copy of call, so call can be altered between them. The steps build on
    // each other: the environment is replaced as a whole each time, while the size limit stays
    // until it is set back.
    for (const char* option : {"--html", "--sauce", "--info"}) {
        Invocation call{{option, "-", "out.ans"}};
        call.Environment = {"TMPDIR=missing"};
        cases.push_back({call, "at2ansi: cannot keep standard input in a temporary file in 'missing': "
                               "No such file or directory\n"});
        call.Environment = {"TMPDIR=."};
        call.FileSizeLimit = 100000;
        cases.push_back({call, "at2ansi: cannot keep standard input in a temporary file in '.': File too large\n"});
        // The limit has to go before the read fault is added: a temporary file stopped at 100000
        // bytes would fail first, and the read error at 200000 bytes would never be reached.
        call.FileSizeLimit = -1;
        cases.push_back({WithFaults(call, "AT2ANSI_FAIL_READ_AFTER=200000"),
                         "at2ansi: cannot read standard input: Input/output error\n"});
        call.Environment = {"TMPDIR=small"};
        if (mounted)
            cases.push_back({call, "at2ansi: cannot keep standard input in a temporary file in 'small': "
                                   "No space left on device\n"});
    }
    for (const Case& c : cases) {
        std::string received;
        Outcome outcome = RunWithPipes(c.Call, Dir.Path, feed, CollectInto(received));
        EXPECT_EQ(outcome.Status, 1) << c.Call.Args[0];
        EXPECT_EQ(outcome.Stderr, c.Message) << c.Call.Args[0];
        // The output must not even be created, since the failure comes before any converted text
        // exists.
        EXPECT_FALSE(std::filesystem::exists(Dir / "out.ans")) << c.Call.Args[0] << ": " << c.Message;
    }
    if (mounted)
        umount2((Dir / "small").c_str(), MNT_DETACH);

    // Kept, it leaves nothing behind; -w alone shows a pipe as it comes, and needs no such file.
    std::filesystem::create_directory(Dir / "spool");
    std::string page, rows;
    Invocation call{{"--html"}};
    call.Environment = {"TMPDIR=spool"};
    // This is the same feed with a usable folder. The page has "stdin" as its title, and comparing
    // inside EXPECT_TRUE keeps a mismatch from printing both long texts.
    EXPECT_EQ(RunWithPipes(call, Dir.Path, feed, CollectInto(page)).Status, 0);
    EXPECT_TRUE(page == Convert(text, {.Html = true, .Title = "stdin"}));
    EXPECT_TRUE(std::filesystem::is_empty(Dir / "spool"));
    // Assigning a whole new Invocation also drops the earlier environment. The folder named next
    // does not exist, so this run would fail if it tried to make a temporary file.
    call = {{"-w", "80"}};
    call.Environment = {"TMPDIR=missing"};
    EXPECT_EQ(RunWithPipes(call, Dir.Path, feed, CollectInto(rows)).Status, 0);
    EXPECT_TRUE(rows == Convert(text, {.Width = 80}));
    if (!mounted)
        GTEST_SKIP() << "the rest passed, but no small file system could be mounted to fill";
}

TEST_F(Faults, AReadThatFailsPartWayKeepsWhatWasConverted)
{
    const std::string text = Screens(500000);
    WriteFile(Dir / "in.txt", text);
    struct Case {
        Invocation Call;
        std::string Message;
    };
    // The same fault is tried on a named file and on standard input, which the second case takes
    // from in.txt through the member after the arguments. Only the name in the message differs.
    const Case cases[] = {
        {{{"in.txt", "out.ans"}}, "at2ansi: cannot read input 'in.txt': Input/output error\n"},
        {{{"-", "out.ans"}, (Dir / "in.txt").string()}, "at2ansi: cannot read standard input: Input/output error\n"},
    };
    for (const Case& c : cases) {
        Outcome outcome = Run(WithFaults(c.Call, "AT2ANSI_FAIL_READ_AFTER=200000"));
        EXPECT_EQ(outcome.Status, 1);
        EXPECT_EQ(outcome.Stderr, c.Message);
        // Only the last batch, still pending when the read failed, is lost.
        std::string written = ReadFile(Dir / "out.ans");
        EXPECT_TRUE(StartsWith(Convert(text), written));
        // The 124 lets the output fall short of the conversion of the first 200000 bytes by at
        // most that much. It is added on the left because sizes are unsigned, and a subtraction
        // from a smaller size would wrap round.
        EXPECT_GE(written.size() + 124, Convert(text.substr(0, 200000)).size());
    }
}

TEST_F(Faults, AnInputThatCannotBeReadLeavesTheOutputAlone)
{
    WriteFile(Dir / "in.txt", "@1F@text");
    WriteFile(Dir / "empty.txt", "");
    struct Case {
        Invocation Call;
        std::string Message, Output;
    };
    const Case cases[] = {
        // The read fails at once, as on a failing disk: nothing to write.
        {WithFaults({{"in.txt", "out.ans"}}, "AT2ANSI_FAIL_READ_AFTER=0"),
         "at2ansi: cannot read input 'in.txt': Input/output error\n", "precious"},
        // A file that opens but cannot be read where it starts.
        {{{"/proc/self/mem", "out.ans"}}, "at2ansi: cannot read input '/proc/self/mem': Input/output error\n",
         "precious"},
        // An empty input ends cleanly and still empties the output.
        {{{"empty.txt", "out.ans"}}, "", ""},
    };
    for (const Case& c : cases) {
        // An existing output stays as it was; a new one is not made.
        for (bool existing : {true, false}) {
            // What the turn before left behind has to go first, or the case without an existing
            // output would find one. Removing a file that is not there is no error.
            std::filesystem::remove(Dir / "out.ans");
            if (existing)
                WriteFile(Dir / "out.ans", "precious");
            Outcome outcome = Run(c.Call);
            EXPECT_EQ(outcome.Stderr, c.Message);
            // An empty message marks a case that succeeds, so it also decides the expected status.
            EXPECT_EQ(outcome.Status, c.Message.empty() ? 0 : 1);
            // There is a file to compare if one existed before or if the run succeeded: empty.txt
            // with no earlier output still makes an empty out.ans. In the remaining case, a failed
            // run with no earlier output, no file may appear.
            if (existing || c.Message.empty())
                EXPECT_EQ(ReadFile(Dir / "out.ans"), c.Output) << c.Call.Args[0];
            else
                EXPECT_FALSE(std::filesystem::exists(Dir / "out.ans")) << c.Call.Args[0];
        }
    }
}

// A loop device over an image file, which the kernel takes away once the
// last one holding it lets go.
struct LoopDevice {
    std::string Path, Why; // Why: what kept the device from being made
    // This stays at -1 when no device could be made. Otherwise it is held open for the life of the
    // object, which keeps the device bound to its image.
    int Descriptor = -1;

    // Failure does not throw: it leaves Descriptor at -1 and the reason in Why, so the test can
    // skip. Both are to be looked at before Path is used, as Path may name a device that was never
    // bound.
    explicit LoopDevice(const std::filesystem::path& image)
    {
        int control = open("/dev/loop-control", O_RDWR | O_CLOEXEC);
        int backing = open(image.c_str(), O_RDWR | O_CLOEXEC);
        // Another process may take the free device first: then the next one.
        for (int attempt = 0; attempt < 8 && control >= 0 && Descriptor < 0; ++attempt) {
            // This only tells the number of a free device and does not reserve it. Another process
            // can bind it before LOOP_SET_FD below, which then fails, and the loop asks for a new
            // number.
            int number = ioctl(control, LOOP_CTL_GET_FREE);
            Path = "/dev/loop" + std::to_string(number);
            int device = number < 0 ? -1 : open(Path.c_str(), O_RDWR | O_CLOEXEC);
            if (device >= 0 && ioctl(device, LOOP_SET_FD, backing) == 0) {
                // Zeroed settings mean no offset and no size limit, so the device shows the whole
                // image. The flag makes the kernel release the device on its last close, so the
                // destructor needs no separate call to unbind it.
                loop_info64 settings{};
                settings.lo_flags = LO_FLAGS_AUTOCLEAR;
                ioctl(device, LOOP_SET_STATUS64, &settings);
                Descriptor = device;
            } else if (device >= 0) {
                close(device);
            } else {
                // If no number was given or the device cannot be opened, another attempt would
                // most likely meet the same refusal.
                break;
            }
        }
        // The error is taken before the closes below, as they may change errno.
        if (Descriptor < 0)
            Why = std::strerror(errno);
        // Both can be closed even after success, because a bound loop device keeps its own hold on
        // the image file.
        for (int descriptor : {control, backing})
            if (descriptor >= 0)
                close(descriptor);
    }

    ~LoopDevice()
    {
        if (Descriptor >= 0)
            close(Descriptor);
    }
};

TEST_F(Faults, ABlockDeviceIsNotWrittenOverByItself)
{
    std::string text = Screens(1 << 20);
    // Screens may overshoot, so the text is cut to exactly 1 MiB. That is 2048 sectors of 512
    // bytes, so the device shows the image without a cut-off rest and the two can be compared byte
    // for byte.
    text.resize(1 << 20);
    WriteFile(Dir / "disk.img", text);
    LoopDevice loop(Dir / "disk.img");
    if (loop.Descriptor < 0)
        GTEST_SKIP() << "no loop device to be had here: " << loop.Why;
    // It reads as any input does.
    EXPECT_EQ(Run({{loop.Path, "out.ans"}}).Status, 0);
    EXPECT_TRUE(ReadFile(Dir / "out.ans") == Convert(text));

    struct Case {
        Invocation Call;
        std::string Message;
    };
    // Message holds only the part that differs, and the check below puts the common beginning and
    // end around it. The cases pair the device with itself, by name and as standard input, and
    // with its image in both directions.
    std::vector<Case> cases = {
        {{{"-q", loop.Path, loop.Path}}, "input '" + loop.Path + "' and output '" + loop.Path + "'"},
        {{{"-q", "-", loop.Path}, loop.Path}, "standard input and output '" + loop.Path + "'"},
        // The device and the file it shows.
        {{{"-q", "disk.img", loop.Path}}, "input 'disk.img' and output '" + loop.Path + "'"},
        {{{"-q", loop.Path, "disk.img"}}, "input '" + loop.Path + "' and output 'disk.img'"},
    };
    // The same device through a second node of its own.
    struct stat device;
    // The new node gets the same device number under another name, so comparing paths, or the
    // inodes of the nodes, would not reveal that both are one device. The chain stops at the first
    // step that fails.
    bool secondNode = stat(loop.Path.c_str(), &device) == 0 &&
                      mknod((Dir / "disk").c_str(), S_IFBLK | 0600, device.st_rdev) == 0 &&
                      access((Dir / "disk").c_str(), R_OK | W_OK) == 0;
    // The reason is saved at once, since the runs below would overwrite errno. It is used only if
    // the second node could not be had.
    std::string why = std::strerror(errno);
    if (secondNode)
        cases.push_back({{{"-q", loop.Path, "disk"}}, "input '" + loop.Path + "' and output 'disk'"});
    for (const Case& c : cases) {
        Outcome outcome = Run(c.Call);
        EXPECT_EQ(outcome.Status, 1);
        EXPECT_EQ(outcome.Stderr, "at2ansi: " + c.Message + " are the same file\n");
        // The device is read again after each case, so an overwrite is pinned to the pair that
        // caused it.
        EXPECT_TRUE(ReadFile(loop.Path) == text) << "the device was written over";
    }
    EXPECT_TRUE(ReadFile(Dir / "disk.img") == text) << "the image was written over";
    if (!secondNode)
        GTEST_SKIP() << "the rest passed, but the folder takes no second node for the device: " << why;
}

TEST_F(Faults, ALiveFeedIsShownAsItComes)
{
    // The second line is sent only once the first has come out converted.
    std::atomic<bool> firstLineShown{false};
    // The feed sets this while the command runs, and the test reads it only after RunWithPipes has
    // returned. The flag above is atomic because feed and drain use it at the same time.
    bool shownBeforeTheNext = false;
    std::string received;
    auto feed = [&](int descriptor) {
        // The first piece ends inside the code @07@. The line before it must come out at once,
        // while the unfinished "@0" is held back until "7@" arrives and completes it.
        std::string first = "@1F@hello\n@0", second = "7@bye\n";
        EXPECT_GT(write(descriptor, first.data(), first.size()), 0);
        // The wait ends after about 5 seconds, 500 turns of 10 ms, so a command that holds the
        // line back makes the test fail and not hang.
        for (int waited = 0; waited < 500 && !firstLineShown; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        shownBeforeTheNext = firstLineShown;
        EXPECT_GT(write(descriptor, second.data(), second.size()), 0);
    };
    auto drain = [&](int descriptor) {
        char buffer[256];
        ssize_t count;
        while ((count = read(descriptor, buffer, sizeof buffer)) > 0) {
            received.append(buffer, static_cast<std::size_t>(count));
            // The whole text so far is searched, because the line may arrive split over several
            // reads.
            firstLineShown = received.find("hello\n") != std::string::npos;
        }
    };
    Outcome outcome = RunWithPipes({{}}, Dir.Path, feed, drain);
    EXPECT_EQ(outcome.Status, 0);
    EXPECT_TRUE(shownBeforeTheNext);
    EXPECT_EQ(received, "\x1b[0;1;44mhello\n\x1b[0mbye\n");
}

TEST_F(Faults, ALaidOutLiveFeedShowsEachRowThatLeavesTheWindow)
{
    // The 26th line pushes the first out of the 25 in view: it must come out
    // before more is sent.
    std::atomic<bool> firstRowShown{false};
    bool shownBeforeTheNext = false;
    std::string received;
    auto feed = [&](int descriptor) {
        std::string lines;
        // Rows 0 to 25 each end in a line break, so the text moves past the 25 rows in view and
        // the first row can no longer change.
        for (int line = 0; line < 26; ++line)
            lines += "row " + std::to_string(line) + "\r\n";
        EXPECT_GT(write(descriptor, lines.data(), lines.size()), 0);
        for (int waited = 0; waited < 500 && !firstRowShown; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        shownBeforeTheNext = firstRowShown;
        EXPECT_GT(write(descriptor, "end", 3), 0);
    };
    auto drain = [&](int descriptor) {
        char buffer[256];
        ssize_t count;
        while ((count = read(descriptor, buffer, sizeof buffer)) > 0) {
            received.append(buffer, static_cast<std::size_t>(count));
            // The line break is part of the search, so the row counts as shown only when it is
            // complete. Rows such as "row 10" do not match.
            firstRowShown = received.find("row 0\r\n") != std::string::npos;
        }
    };
    Outcome outcome = RunWithPipes({{"-w", "80"}}, Dir.Path, feed, drain);
    EXPECT_EQ(outcome.Status, 0);
    EXPECT_TRUE(shownBeforeTheNext);
    EXPECT_EQ(received.substr(0, 8), "row 0\r\nr");
    // The input stops after "end" with no line break, yet the laid-out output closes that last row
    // with one.
    EXPECT_TRUE(received.ends_with("row 25\r\nend\r\n"));
}

// The command grows a pipe to a block where it can, and writes no more than
// the pipe holds at once in any mode: not a block's UTF-8 forms, up to three
// times its size, nor a long plain run handed on uncopied.
TEST_F(Faults, NoWriteIntoAPipeIsLargerThanThePipe)
{
    std::string boxArt;
    for (int i = 0; boxArt.size() < 1500000; ++i)
        boxArt += "@1F@\xc9\xcd\xcd\xbb \xb0\xb1\xb2\xdb line " + std::to_string(i) + "\r\n";
    WriteFile(Dir / "box.txt", boxArt);
    WriteFile(Dir / "plain.txt", std::string(1500000, 'p'));
    // With -q as the option the flag is merely given twice, which makes that turn the plain
    // conversion.
    for (const char* option : {"-u", "--vga", "-q"})
        for (const char* input : {"box.txt", "plain.txt"}) {
            std::string expected = ReadFile(Dir / input);
            Invocation call{{"-q", option, input}};
            std::string received;
            auto drain = CollectInto(received);
            // Any write of more than 131072 bytes, 128 KiB, fails in the shim and ends the run
            // with status 1. A plain run of 1500000 bytes therefore has to go out in at least
            // twelve writes. The feed does nothing, as the input is a named file.
            Outcome outcome = RunWithPipes(WithFaults(call, "AT2ANSI_WRITES_UP_TO=131072"), Dir.Path, [](int) {}, drain);
            EXPECT_EQ(outcome.Status, 0) << option << " " << input << ": " << outcome.Stderr;
            // This is only a rough floor, half the size of the raw input, which keeps a run that
            // wrote next to nothing from passing.
            EXPECT_GT(received.size(), expected.size() / 2) << option << " " << input;
        }
}

TEST_F(Faults, ClosedStandardStreamsAreReported)
{
    WriteFile(Dir / "in.txt", "text");
    WriteFile(Dir / "out.ans", "precious");
    Invocation noInput{{"-", "out.ans"}, ""};
    Outcome outcome = Run(noInput);
    EXPECT_EQ(outcome.Status, 1);
    EXPECT_EQ(outcome.Stderr, "at2ansi: cannot open standard input: Bad file descriptor\n");
    // The input is found to be missing before the output is opened for writing, so the old
    // contents survive.
    EXPECT_EQ(ReadFile(Dir / "out.ans"), "precious");

    // Here the input can be read and only the standard output is missing, so the message has to
    // name that stream.
    Invocation noOutput{{"in.txt"}, "/dev/null", "-"};
    outcome = Run(noOutput);
    EXPECT_EQ(outcome.Status, 1);
    EXPECT_EQ(outcome.Stderr, "at2ansi: cannot open standard output: Bad file descriptor\n");
}

TEST_F(Faults, FifosServeAsInputAndOutput)
{
    const std::string text = Screens(300000);
    ASSERT_EQ(mkfifo((Dir / "in.fifo").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((Dir / "out.fifo").c_str(), 0600), 0);
    std::string received;
    // Opening a FIFO blocks until the other end is opened too. Each end therefore gets its own
    // thread, started before the command; opened in this thread, the first would wait for ever.
    std::thread writer([&] { WriteFile(Dir / "in.fifo", text); });
    std::thread reader([&] { received = ReadFile(Dir / "out.fifo"); });
    Outcome outcome = Run({{"in.fifo", "out.fifo"}});
    // Both threads must be joined before received is compared, since the reader fills it.
    writer.join();
    reader.join();
    EXPECT_EQ(outcome.Status, 0);
    EXPECT_EQ(outcome.Stderr, "");
    EXPECT_EQ(received, Convert(text));
}

TEST_F(Faults, OddFileNamesWork)
{
    struct Case {
        std::string Name, Shown;
    };
    // The literals are split because a hex escape takes in every hex digit that follows: "\xaf"
    // directly before a "c" would be read as one longer escape.
    const Case cases[] = {
        {"with space.txt", "with space.txt"},
        {"-dash.txt", "-dash.txt"},
        {"\xc3\xbcn\xc3\xaf" "c\xc3\xb6" "de.txt", "\xc3\xbcn\xc3\xaf" "c\xc3\xb6" "de.txt"},
        // Control characters would retitle and clear the terminal and break the line.
        {"x\x1b]0;pwned\x07\x1b[2Jy\nz\tw\x7f", "x\\x1b]0;pwned\\x07\\x1b[2Jy\\nz\\tw\\x7f"},
    };
    for (const Case& c : cases) {
        WriteFile(Dir / c.Name, "@1F@hi");
        // The "--" ends the options, so "-dash.txt" is taken as a file name.
        Outcome outcome = Run({{"--", c.Name, c.Name + ".ans"}});
        EXPECT_EQ(outcome.Status, 0) << c.Shown;
        EXPECT_EQ(ReadFile(Dir / (c.Name + ".ans")), "\x1b[0;1;44mhi") << c.Shown;
        // The second run asks for a file that does not exist, to bring the name into an error
        // message. There it must appear in its Shown form, with control characters escaped and
        // UTF-8 letters left as they are.
        outcome = Run({{"--", "missing " + c.Name}});
        EXPECT_EQ(outcome.Stderr, "at2ansi: cannot open input 'missing " + c.Shown + "': No such file or directory\n");
    }
}

TEST_F(Faults, MoreThanFourGibibytesStreamThroughAPipe)
{
    // A mebibyte of text with a code now and then, sent again and again.
    std::string piece;
    // One line in sixteen holds codes, the others 60 equal letters. A line adds at most 62 bytes
    // and the loop stops within 64 of the mebibyte, so the piece stays just below 1 MiB.
    for (int i = 0; piece.size() < (1u << 20) - 64; ++i)
        piece += (i % 16 ? std::string(60, 'a' + i % 26) : std::string("@1E@@CLS@@zz@")) + "\r\n";
    // The output is compared with this one conversion over and over. That works only while a piece
    // converts the same after another copy as it does alone, which any change to its text has to
    // preserve.
    const std::string expected = Convert(piece);
    const std::size_t copies = 4608; // 4.5 GiB of input
    std::uint64_t received = 0;      // past what a 32-bit size counts
    bool same = true;
    auto feed = [&](int descriptor) {
        for (std::size_t i = 0; i < copies; ++i)
            for (std::size_t done = 0; done < piece.size();) {
                ssize_t count = write(descriptor, piece.data() + done, piece.size() - done);
                if (count <= 0)
                    return;
                done += static_cast<std::size_t>(count);
            }
    };
    auto drain = [&](int descriptor) {
        std::string buffer(1 << 16, '\0');
        ssize_t count;
        while ((count = read(descriptor, buffer.data(), buffer.size())) > 0) {
            for (ssize_t done = 0; done < count;) {
                // This is the place in the repeated conversion that the next byte belongs to, and
                // a comparison stops where the conversion starts again. With 1000 expected bytes,
                // 900 received and 300 just read, it compares 100 bytes at 900 and then 200 at 0.
                auto at = static_cast<std::size_t>(received % expected.size());
                std::size_t length = std::min<std::size_t>(count - done, expected.size() - at);
                same = same && std::memcmp(buffer.data() + done, expected.data() + at, length) == 0;
                done += static_cast<ssize_t>(length);
                received += length;
            }
        }
    };
    Outcome outcome = RunWithPipes({{}}, Dir.Path, feed, drain);
    EXPECT_EQ(outcome.Status, 0);
    EXPECT_EQ(outcome.Stderr, "");
    // The first factor is widened so that the product is formed in 64 bits on any platform.
    EXPECT_EQ(received, std::uint64_t{expected.size()} * copies);
    EXPECT_TRUE(same);
}

// A digest of a stream of bytes, however the stream is cut into pieces: it
// folds the bytes in blocks of a fixed size.
struct Digest {
    static constexpr std::size_t BlockSize = 1 << 20;
    // Bytes wait here until a block is full, so fewer than BlockSize remain between calls of Add.
    std::string Block;
    std::uint64_t Value = 0, Size = 0;

    // The result depends on the bytes alone and not on how they were cut. If 0.75 MiB is waiting
    // and 1.5 MiB arrives, 0.25 MiB fills the block and is folded, a full 1 MiB is folded next,
    // and 0.25 MiB stays.
    void Add(std::string_view bytes)
    {
        Size += bytes.size();
        while (!bytes.empty()) {
            std::size_t take = std::min(bytes.size(), BlockSize - Block.size());
            Block.append(bytes.substr(0, take));
            bytes.remove_prefix(take);
            if (Block.size() == BlockSize)
                Fold();
        }
    }

    void Fold()
    {
        // The earlier value goes into each step, so the order of the blocks matters as well as
        // their contents. std::hash is only sure to repeat within one run of a program, so a
        // digest must not be stored or compared across runs.
        Value = (Value ^ std::hash<std::string>{}(Block)) * 0x100000001b3;
        Block.clear();
    }

    // The rest is folded even when it is empty, so a second call would change the value. Call it
    // once on each digest, after the last Add.
    std::uint64_t Finish()
    {
        Fold();
        return Value;
    }
};

TEST_F(Faults, AFileOverTwoGibibytesConverts)
{
    // Sparse: three gibibytes of zeros that take no room on the disk, with
    // codes at the start, across the 2 GiB a 32-bit offset reaches, and at
    // the end. Zeros pass through, so the output is the converted codes with
    // the same zeros between them.
    const std::pair<std::uint64_t, std::string> codes[] = {
        {0, "@1F@start@07@"},
        {(2ull << 30) - 6, "@1E@across@CLS@"},
        {(3ull << 30) - 7, "@4F@end"},
    };
    {
        std::ofstream(Dir / "big.bin");
    }
    // Growing the file fills it with zeros without writing them, which is what makes it sparse.
    std::filesystem::resize_file(Dir / "big.bin", 3ull << 30);
    Digest expected;
    std::uint64_t at = 0;
    const std::string zeros(Digest::BlockSize, '\0');
    // The same pass writes the codes and builds the expected digest. The second text starts 6
    // bytes before 2 GiB, so the boundary falls after "@1E@ac"; the third is 7 bytes long and ends
    // exactly with the file.
    for (const auto& [offset, text] : codes) {
        // Opening for both reading and writing keeps the contents; opening for output alone would
        // cut the file to nothing.
        std::fstream file(Dir / "big.bin", std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(static_cast<std::streamoff>(offset));
        file.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Here at counts bytes of the input, not of the output. The zeros are added a block at a
        // time, with a shorter last step that ends exactly at the offset.
        for (; at < offset; at += std::min<std::uint64_t>(zeros.size(), offset - at))
            expected.Add(std::string_view(zeros).substr(0, std::min<std::uint64_t>(zeros.size(), offset - at)));
        expected.Add(Convert(text));
        at += text.size();
    }
    // A text that ran past the end would have made the file longer, and the digest would no longer
    // describe it.
    ASSERT_EQ(std::filesystem::file_size(Dir / "big.bin"), 3ull << 30);

    Digest received;
    auto drain = [&](int descriptor) {
        std::string buffer(1 << 17, '\0');
        ssize_t count;
        while ((count = read(descriptor, buffer.data(), buffer.size())) > 0)
            received.Add(std::string_view(buffer).substr(0, static_cast<std::size_t>(count)));
    };
    Outcome outcome = RunWithPipes({{"big.bin"}}, Dir.Path, [](int) {}, drain);
    EXPECT_EQ(outcome.Status, 0);
    EXPECT_EQ(outcome.Stderr, "");
    // The sizes are compared apart from the digests, so a failure shows whether bytes are missing
    // or merely different.
    EXPECT_EQ(received.Size, expected.Size);
    EXPECT_EQ(received.Finish(), expected.Finish());
}

TEST_F(Faults, ABrokenPipeEndsTheRunQuietly)
{
    const std::string piece = Screens(1 << 20);
    auto feed = [&](int descriptor) {
        // Up to 200 MiB are offered, far more than the pipes can hold, so the command is still
        // writing when its reader goes away.
        for (int i = 0; i < 200; ++i)
            if (write(descriptor, piece.data(), piece.size()) <= 0)
                return;
    };
    auto readALittle = [](int descriptor) {
        char buffer[100];
        EXPECT_GT(read(descriptor, buffer, sizeof buffer), 0);
    };
    Outcome killed = RunWithPipes({{}}, Dir.Path, feed, readALittle);
    EXPECT_EQ(killed.Status, -1); // ended by SIGPIPE, as filters are
    EXPECT_EQ(killed.Stderr, "");

    Invocation ignoring{{}};
    // With SIGPIPE ignored the write itself fails with EPIPE. The run then ends with status 1, but
    // without the message that other write errors bring.
    ignoring.IgnoreBrokenPipe = true;
    Outcome failed = RunWithPipes(ignoring, Dir.Path, feed, readALittle);
    EXPECT_EQ(failed.Status, 1);
    EXPECT_EQ(failed.Stderr, "");
}

} // namespace
} // namespace at2ansi::testing
