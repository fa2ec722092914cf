// at2ansi [OPTION]... [INPUT [OUTPUT]]: converts at-sign colour codes into ANSI text.
// The program's entry: the arguments, the console, the two files, the exit status.

#include "command_line.hpp"
#include "console.hpp"
#include "file_streams.hpp"
#include "interrupts.hpp"
#include "sandbox.hpp"
#include "sauce_record.hpp"
#include "visible_text.hpp"

#include <at2ansi/at2ansi.hpp>
#include <at2ansi/config.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace at2ansi {

namespace {

// The line that the converter has always shown on the terminal, word for
// word and indented as it was: sysops' scripts and habits know it, so it
// keeps its old name and its version 1.3, which is not the release's
// (--version says that).
constexpr std::string_view TitleLine =
    "                Nimbrel @-CODE to Ansi converter version 1.3";

constexpr int FailureStatus = 1;

constexpr std::string_view UsageStart =
    "Usage: at2ansi [OPTION]... [INPUT [OUTPUT]]\n"
    "       at2ansi --help | --version\n"
    "\n"
    "Converts the at-sign colour codes in INPUT into ANSI text in OUTPUT, and\n"
    "passes every other byte through. A missing or empty argument, or -, means\n"
    "the standard input or output; a third path is refused. The title line goes\n"
    "to the terminal only.\n"
    "\n"
    "Options, before, between or after the paths (with POSIXLY_CORRECT set,\n"
    "before them); long ones are spelt in full, short ones may be bundled (-uq):\n";

constexpr std::string_view UsageEnd =
    "\n"
    "Codes:\n"
    "  @BF@    background B and foreground F, hexadecimal PC colours: 0 black,\n"
    "          1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown, 7 light grey,\n"
    "          8-F bright; a background of 8-F makes the text blink\n"
    "  @BFx@   the same; the third character is dropped\n"
    "  @xLS@   clears the screen\n"
    "A Ctrl-Z ends the input, and so does a SAUCE record where an option reads it.\n"
    "\n"
    "Exit status: 0 converted, 1 failed (a message says why), 255 interrupted.\n";

// Prints the help or the version text, or why the command line was
// refused; returns the exit status.
int AnswerRequest(const CommandLine& line)
{
    if (line.Asked == Request::Refuse) {
        std::fprintf(stderr, "at2ansi: %s\nTry 'at2ansi --help' for more information.\n", line.Refusal.c_str());
        return FailureStatus;
    }
    if (line.Asked == Request::Help) {
        std::string usage = std::string(UsageStart) + OptionHelp(CommandOptions()) + std::string(UsageEnd);
        std::fwrite(usage.data(), 1, usage.size(), stdout);
    } else {
        std::printf("at2ansi %s\n", AT2ANSI_VERSION_STRING);
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "at2ansi: cannot write standard output: %s\n", std::strerror(errno));
        return FailureStatus;
    }
    return 0;
}

// The first failure of a file's reads or writes, which ends the run.
struct Failure {
    const char* Action = nullptr; // "open", "read", "write" or "close"; null while none failed
    int Error = 0;                // errno value, or NoProgress
};

void NoteFailure(Failure& failure, const char* action, int error)
{
    if (failure.Action == nullptr)
        failure = {action, error};
}

std::string Describe(const char* role, const HostFile& file)
{
    if (file.Path == nullptr)
        return std::string("standard ") + role;
    return std::string(role) + " '" + VisibleText(file.Path) + "'";
}

const char* ErrorText(int error)
{
    return error == NoProgress ? "the device took nothing of a write" : std::strerror(error);
}

// A reader that has gone away (a pipe into head) is no news to the user.
void ReportFailure(const char* role, const HostFile& file, const Failure& failure)
{
    if (failure.Action != nullptr && failure.Error != EPIPE)
        std::fprintf(stderr, "at2ansi: cannot %s %s: %s\n", failure.Action,
                     Describe(role, file).c_str(), ErrorText(failure.Error));
}

// The input as the run reads it: a block at a time, the text alone where a
// record follows it.
struct Input {
    HostFile* File = nullptr;
    bool Limited = false;
    std::uint64_t Left = 0; // of the text, where it is limited
    Failure Failed;
};

// Reads the next block of the text into `block`; empty at its end or on a
// failure.
std::string_view ReadBlock(Input& input, std::span<char> block)
{
    std::size_t capacity = input.Limited ? static_cast<std::size_t>(std::min<std::uint64_t>(input.Left, block.size()))
                                         : block.size();
    if (capacity == 0)
        return {};
    int error = 0;
    long count = ReadHostFile(*input.File, block.data(), capacity, error);
    if (count < 0)
        NoteFailure(input.Failed, "read", error);
    if (count <= 0)
        return {};
    auto size = static_cast<std::size_t>(count);
    if (input.Limited)
        input.Left -= size;
    return {block.data(), size};
}

void CloseInput(Input& input)
{
    int error = 0;
    if (!CloseHostFile(*input.File, error))
        NoteFailure(input.Failed, "close", error);
}

// The output as the run writes it: the converted text collects in a block
// and goes to the file a block at a time, as the file takes it best.
struct Output {
    HostFile* File = nullptr;
    std::span<char> Block;
    std::size_t Length = 0; // held in the block, not yet written
    Failure Failed;
};

bool WriteBytes(Output& output, const char* data, std::size_t size)
{
    int error = 0;
    if (WriteHostFile(*output.File, data, size, error) == size)
        return true;
    NoteFailure(output.Failed, "write", error);
    return false;
}

// Writes what the block holds; false when the write failed.
bool FlushOutput(Output& output)
{
    std::size_t held = std::exchange(output.Length, 0);
    return held == 0 || WriteBytes(output, output.Block.data(), held);
}

// A stretch of converted text this long goes to a file as it is, after
// what the block holds: writing it costs less than copying it, and the
// converter hands large pieces on in stretches larger than this.
constexpr std::size_t UncopiedStretch = 16 * 1024;

// Takes converted text into the block, writing each block that fills. Into
// a file, long stretches go on their own, uncopied, but no more than a block
// at a time; into a pipe every write but the last is a whole block, which
// the pipe holds at once, so that the reader is never left waiting for the
// rest of a write. Once a write has failed the rest is dropped: nothing is
// thrown through the converter, as unwinding may need more than the sandbox
// allows.
void TakeText(Output& output, std::string_view text)
{
    std::span<char> block = output.Block;
    const std::size_t uncopied = output.File->MayWait ? block.size() : std::min(UncopiedStretch, block.size());
    while (!text.empty() && output.Failed.Action == nullptr) {
        if (text.size() >= uncopied && (output.Length == 0 || !output.File->MayWait)) {
            if (!FlushOutput(output))
                break;
            std::size_t stretch = std::min(text.size(), block.size());
            WriteBytes(output, text.data(), stretch);
            text.remove_prefix(stretch);
            continue;
        }
        std::size_t taken = text.copy(block.data() + output.Length, block.size() - output.Length);
        output.Length += taken;
        text.remove_prefix(taken);
        if (output.Length == block.size())
            FlushOutput(output);
    }
}

// Hands over what the block still holds, then closes. An output file that
// nothing was written to is emptied only when the input ended cleanly: an
// input that could not be read leaves it as it was.
void CloseOutput(Output& output, bool inputEndedCleanly)
{
    if (output.Failed.Action == nullptr)
        FlushOutput(output);
    int error = 0;
    if (inputEndedCleanly && !EmptyUnwrittenOutput(*output.File, error))
        NoteFailure(output.Failed, "write", error);
    if (!CloseHostFile(*output.File, error))
        NoteFailure(output.Failed, "close", error);
}

// Says why the output is refused when it is the input itself, or may be;
// false when it is another file.
bool RefuseSameFile(const HostFile& inputFile, const HostFile& outputFile)
{
    Sameness same = CompareFiles(inputFile, outputFile);
    if (same == Sameness::Different)
        return false;
    std::fprintf(stderr, same == Sameness::Same ? "at2ansi: %s and %s are the same file\n"
                                                : "at2ansi: cannot tell whether %s and %s are the same file\n",
                 Describe("input", inputFile).c_str(), Describe("output", outputFile).c_str());
    return true;
}

// The last part of a path.
std::string FileName(std::string_view path)
{
    std::size_t slash = path.find_last_of("/\\");
    return std::string(slash == path.npos ? path : path.substr(slash + 1));
}

// The input's SAUCE record, for a run that asks for it, read from the end
// of a file before the text: a file's own, or a pipe's once it is kept in
// a temporary file.
struct InputRecord {
    Sauce Record;
    bool Found = false;
    std::uint64_t TextSize = 0; // the bytes before the record, where the text ends at the latest
};

// Reads the record at the file's end, and where the text ends: where the
// record begins, or the comment block found with it, whether or not a
// Ctrl-Z comes before them. That is all that WriteSauce would write of the
// record but the Ctrl-Z.
bool ReadRecordAtFileEnd(HostFile& file, InputRecord& input, int& error)
{
    static char end[MostSauceBytes];
    std::size_t got = 0;
    std::uint64_t before = 0;
    if (!ReadFileEnd(file, end, got, before, error))
        return false;
    input.Found = ReadSauce({end, got}, input.Record);
    if (input.Found)
        input.TextSize = before + got - (SauceSize(input.Record) - 1);
    return true;
}

// Which side of a copy failed, if one did.
enum class Copied { Whole, InputFailed, TemporaryFileFailed };

Copied CopyInput(HostFile& from, HostFile& to, std::span<char> block, int& error)
{
    for (;;) {
        long count = ReadHostFile(from, block.data(), block.size(), error);
        if (count == 0)
            return Copied::Whole;
        if (count < 0)
            return Copied::InputFailed;
        auto size = static_cast<std::size_t>(count);
        if (WriteHostFile(to, block.data(), size, error) != size)
            return Copied::TemporaryFileFailed;
    }
}

// Copies the rest of an input whose end cannot be read on its own (a pipe,
// a terminal) through `block` into a temporary file, and makes that file the
// input, read from its start. Memory stays flat: the input is on disk.
Copied SpoolInput(HostFile& file, std::span<char> block, int& error)
{
    HostFile spool;
    if (!OpenTemporaryFile(spool, error))
        return Copied::TemporaryFileFailed;
    Copied copied = CopyInput(file, spool, block, error);
    if (copied == Copied::Whole && !RewindFile(spool, error))
        copied = Copied::TemporaryFileFailed;
    int ignored = 0;
    if (copied != Copied::Whole) {
        CloseHostFile(spool, ignored);
        return copied;
    }
    // All of the input has been read: however its close goes, nothing is lost.
    CloseHostFile(file, ignored);
    spool.Path = file.Path;
    file = spool;
    return Copied::Whole;
}

// Keeps a pipe in a temporary file, for a run whose record must be read
// before its text. False, said, on a failure.
bool KeepInputAsFile(HostFile& inputFile, std::span<char> block)
{
    int error = 0;
    Copied copied = SpoolInput(inputFile, block, error);
    if (copied == Copied::InputFailed)
        ReportFailure("input", inputFile, {"read", error});
    else if (copied == Copied::TemporaryFileFailed)
        std::fprintf(stderr, "at2ansi: cannot keep %s in a temporary file in '%s': %s\n",
                     Describe("input", inputFile).c_str(), VisibleText(TemporaryFolder()).c_str(), ErrorText(error));
    return copied == Copied::Whole;
}

void WarnOfNarrowing(const Sauce& record)
{
    std::fprintf(stderr, "at2ansi: the SAUCE record's width of %u is taken as %d\n", record.TInfo1,
                 WidestScreen);
}

// All that one run holds between opening the input and closing the output.
// It is large, so there is one.
struct Run {
    // On a line of its own: the converter's sweep reads it 64 bytes at a time.
    alignas(64) char InputBlock[FileBlockSize];
    char OutputBlock[FileBlockSize];
    Input In;
    Output Out;
    std::string_view Piece; // the block read and not yet converted
    InputRecord Record;
    at2ansi::Options Options;
    // What the options point to.
    std::string Title, Author, Group, Untitled, Today;
    std::optional<Converter> Conversion;
};

// Opens the input and reads its first block. Where the run needs the
// input's record, that is read from the file's end first, a pipe kept in a
// temporary file to have one; -w alone shows a pipe as it comes, and a
// pipe's record has no part in it. False, said, on a failure.
bool StartInput(Run& run, HostFile& inputFile, const CommandLine& line)
{
    int error = 0;
    if (!OpenInputFile(inputFile, error)) {
        ReportFailure("input", inputFile, {"open", error});
        return false;
    }
    const SauceRequest& asked = line.Record;
    bool recordNeeded = asked.Show || asked.Write || line.Options.Html || line.Options.Svg || line.Options.Reverse;
    if (recordNeeded && !HasReadableEnd(inputFile) && !KeepInputAsFile(inputFile, run.InputBlock)) {
        CloseHostFile(inputFile, error);
        return false;
    }
    bool recordWanted = recordNeeded || LaysOut(line.Options);
    run.In.File = &inputFile;
    if (recordWanted && HasReadableEnd(inputFile) && !ReadRecordAtFileEnd(inputFile, run.Record, error))
        NoteFailure(run.In.Failed, "read", error);
    run.In.Limited = run.Record.Found;
    run.In.Left = run.Record.TextSize;
    if (run.In.Failed.Action == nullptr)
        run.Piece = ReadBlock(run.In, run.InputBlock);
    if (run.In.Failed.Action != nullptr) {
        CloseInput(run.In);
        ReportFailure("input", inputFile, run.In.Failed);
        return false;
    }
    return true;
}

// A field given on the command line, kept where the options can point to it.
const char* Given(std::optional<std::string_view> value, std::string& kept)
{
    if (!value)
        return nullptr;
    kept = *value;
    return kept.c_str();
}


// The options as the run takes them, with what the input's record says of
// the screen and of the record that --sauce writes.
void ShapeRun(Run& run, const CommandLine& line)
{
    const SauceRequest& asked = line.Record;
    // What --info writes is JSON, which no option of the conversion touches.
    Options& options = run.Options;
    options = asked.Show ? at2ansi::Options{} : line.Options;
    const Sauce* known = run.Record.Found ? &run.Record.Record : nullptr;
    if (known && options.Width == 0 && SauceColumns(*known) > WidestScreen &&
        (asked.Write || options.Html || options.Svg))
        WarnOfNarrowing(*known);
    options.InputSauce = known;
    options.Warn = [](void*, const char* message) { std::fprintf(stderr, "at2ansi: %s\n", message); };
    options.Title = Given(asked.Title, run.Title);
    options.Author = Given(asked.Author, run.Author);
    options.Group = Given(asked.Group, run.Group);
    if (LaysOut(options)) {
        options.SauceScreen = true;
        run.Untitled = line.InputPath != nullptr ? FileName(line.InputPath) : "stdin";
        options.Untitled = run.Untitled.c_str();
    }
    if (asked.Write && !asked.Show) {
        options.AppendSauce = true;
        // Found before the sandbox, where the clock may be out of reach.
        run.Today = SauceToday();
        options.Date = run.Today.c_str();
    }
}

// Reads the text again from its start.
bool RewindText(Run& run)
{
    int error = 0;
    if (!RewindFile(*run.In.File, error)) {
        NoteFailure(run.In.Failed, "read", error);
        return false;
    }
    run.In.Left = run.Record.TextSize;
    run.Piece = ReadBlock(run.In, run.InputBlock);
    return run.In.Failed.Action == nullptr;
}

// An image's start tag holds its height. Its rows are counted by laying the
// text out first with RowsOnly, which formats no row, and the text is then
// read again from its start: a pipe was kept in a temporary
// file for its record. False, said, on a failure.
bool CountImageRows(Run& run, HostFile& inputFile)
{
    Options counting = run.Options;
    counting.RowsOnly = true;
    counting.AppendSauce = false;
    counting.Warn = nullptr;
    Converter counter(counting);
    auto nothing = [](std::string_view) {};
    for (; !run.Piece.empty() && !counter.Ended(); run.Piece = ReadBlock(run.In, run.InputBlock))
        counter.ConvertPiece(run.Piece, nothing);
    counter.Finish(nothing);
    run.Options.ImageRows = counter.RowsWritten();
    if (run.In.Failed.Action != nullptr || !RewindText(run)) {
        CloseInput(run.In);
        ReportFailure("input", inputFile, run.In.Failed);
        return false;
    }
    return true;
}

// Opens the output. False, said, when the output is the input itself, or
// may be.
bool StartOutput(Run& run, HostFile& inputFile, HostFile& outputFile)
{
    int error = 0;
    bool outputOpened = OpenOutputFile(outputFile, error);
    std::size_t blockSize = outputOpened ? BlockSizeFor(outputFile) : FileBlockSize;
    run.Out.File = &outputFile;
    run.Out.Block = {run.OutputBlock, std::min(blockSize, FileBlockSize)};
    if (!outputOpened) {
        NoteFailure(run.Out.Failed, "open", error);
    } else if (RefuseSameFile(inputFile, outputFile)) {
        CloseInput(run.In);
        CloseOutput(run.Out, false);
        return false;
    }
    return true;
}

// Converts the text a block at a time, handing what is converted on as it
// comes: before a read that may wait, all of it. Stops at a Ctrl-Z, and at
// the first failure. Returns whether the input ended cleanly.
bool ConvertText(Run& run)
{
    Converter& converter = *run.Conversion;
    auto take = [&](std::string_view text) { TakeText(run.Out, text); };
    bool mayWait = run.In.File->MayWait;
    auto failed = [&] { return run.In.Failed.Action != nullptr || run.Out.Failed.Action != nullptr; };
    while (!run.Piece.empty()) {
        converter.ConvertPiece(run.Piece, take);
        if (mayWait)
            FlushOutput(run.Out);
        if (converter.Ended() || failed())
            break;
        run.Piece = ReadBlock(run.In, run.InputBlock);
    }
    if (!failed())
        converter.Finish(take);
    return run.In.Failed.Action == nullptr;
}

// Converts the input, or with --info writes its record instead; with
// --sauce the converter ends the text with a Ctrl-Z and the record.
// Returns whether the input ended cleanly.
bool ConvertInput(Run& run, const SauceRequest& asked)
{
    if (run.Out.Failed.Action != nullptr)
        return true;
    if (asked.Show) {
        TakeText(run.Out, SauceJson(run.Record.Found ? &run.Record.Record : nullptr));
        return true;
    }
    return ConvertText(run);
}

// Opens both files, confines the process, converts, closes both. The output
// is opened once the input has given its first block or ended, so that an
// input that cannot be read leaves no new output behind, and an existing one
// untouched; so does an output that is the input itself. With --info the
// input's record is written instead of its text.
int RunConversion(HostFile& inputFile, HostFile& outputFile, const CommandLine& line)
{
    static Run run;
    if (!StartInput(run, inputFile, line))
        return FailureStatus;
    ShapeRun(run, line);
    if (run.Options.Svg && !run.Options.Reverse && !CountImageRows(run, inputFile))
        return FailureStatus;
    run.Conversion.emplace(run.Options);
    if (!StartOutput(run, inputFile, outputFile))
        return FailureStatus;
    EnterSandbox();
    bool endedCleanly = ConvertInput(run, line.Record);
    CloseInput(run.In);
    CloseOutput(run.Out, endedCleanly);
    ReportFailure("input", inputFile, run.In.Failed);
    ReportFailure("output", outputFile, run.Out.Failed);
    bool failed = run.In.Failed.Action != nullptr || run.Out.Failed.Action != nullptr;
    return failed ? FailureStatus : 0;
}

} // namespace

} // namespace at2ansi

int main(int argc, char** argv)
{
    using namespace at2ansi;
    argv = HostArguments(argc, argv);
    CommandLine line = ParseCommandLine(argc, argv, CommandOptions(), OptionPlacesAsked());
    if (line.Asked != Request::Convert)
        return AnswerRequest(line);
    std::string complaint;
    if (!CheckSauceRequest(line, complaint)) {
        std::fprintf(stderr, "at2ansi: %s\n", complaint.c_str());
        return FailureStatus;
    }
    for (const std::string& idle : IdleOptions(line))
        std::fprintf(stderr, "at2ansi: %s\n", idle.c_str());
    InstallInterruptHandlers();
    GuardStandardStreams();
    HostFile inputFile{line.InputPath};
    HostFile outputFile{line.OutputPath};

    Console console = OpenConsole();
    // --info converts nothing, and so leaves the terminal alone too.
    if (!line.Quiet && !line.Record.Show)
        ClearConsoleWithLine(console, TitleLine);
    // Someone typing the screen in needs to know how to end it.
    if (line.InputPath == nullptr && StandardInputIsTerminal())
        std::fprintf(stderr, "at2ansi: reading the screen from the terminal; end it with %s\n",
                     EndOfTypingKeys());

    int status = RunConversion(inputFile, outputFile, line);
    if (BreakWasPressed()) {
        WriteConsoleLine(console, "^C");
        status = InterruptedStatus;
    }
    CloseConsole(console);
    return status;
}
