// at2ansi [OPTION]... [INPUT [OUTPUT]]: converts at-sign colour codes into ANSI text.
// The program's entry: the arguments, the console, the two files, the exit status.

#include "command_line.hpp"
#include "console.hpp"
#include "file_streams.hpp"
#include "interrupts.hpp"
#include "sandbox.hpp"
#include "sauce_record.hpp"
#include "visible_text.hpp"
#include "../lib/pipeline/pipeline.hpp"

#include <at2ansi/config.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>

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
void ReportFailure(const char* role, const HostFile& file, const StreamFailure& failure)
{
    if (failure.Action != nullptr && failure.Error != EPIPE)
        std::fprintf(stderr, "at2ansi: cannot %s %s: %s\n", failure.Action,
                     Describe(role, file).c_str(), ErrorText(failure.Error));
}

void CloseInput(HostFile& file, InputStream& input)
{
    int error = 0;
    if (!CloseHostFile(file, error))
        LatchFailure(*input.Latch, input.Failure, "close", error);
}

// Hands over what the stream still holds, even after a failure, then closes.
// An output file that nothing was written to is emptied only when the input
// ended cleanly: an input that could not be read leaves it as it was.
void CloseOutput(HostFile& file, Pipeline& pipeline, bool inputEndedCleanly)
{
    DrainPipeline(pipeline);
    OutputStream& output = pipeline.Output;
    int error = 0;
    if (inputEndedCleanly && !EmptyUnwrittenOutput(file, error))
        LatchFailure(*output.Latch, output.Failure, "write", error);
    if (!CloseHostFile(file, error))
        LatchFailure(*output.Latch, output.Failure, "close", error);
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

Copied CopyInput(InputSource from, OutputSink to, std::span<char> block, int& error)
{
    for (;;) {
        long count = from.Read(from.Context, block.data(), block.size(), error);
        if (count == 0)
            return Copied::Whole;
        if (count < 0)
            return Copied::InputFailed;
        auto size = static_cast<std::size_t>(count);
        if (to.Write(to.Context, block.data(), size, error) != size)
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
    Copied copied = CopyInput(FileSource(file), FileSink(spool), block, error);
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

// Ends the converted text, drained, with a Ctrl-Z and the record that
// --sauce makes.
void WriteRecord(Pipeline& pipeline, CountingSink& counter, const InputRecord& input, const GivenFields& given,
                 ConvertedText text, const std::string& today)
{
    text.Size = counter.Count;
    counter.Rows = nullptr;
    Sauce record = OutputRecord(input.Found ? &input.Record : nullptr, given, pipeline.Options, text, today);
    std::string bytes;
    WriteSauce(record, bytes);
    WriteOutput(pipeline.Output, bytes.data(), bytes.size());
}

// All that one run holds between opening the input and closing the output.
// It is large and wired to itself, so there is one, never moved.
struct Run {
    FailureLatch Latch;
    // On lines of their own: the sweep reads and writes them 64 bytes at a time.
    alignas(64) char InputBlock[FileBlockSize];
    alignas(64) char OutputBlock[FileBlockSize];
    alignas(64) char Staging[StagingSize(FileBlockSize)];
    InputStream Input;
    InputRecord Record;
    SourceLimit TextLimit;
    at2ansi::Options Options;
    int Width = 80;
    std::optional<Layout> Screen;
    std::uint64_t ImageRows = 0; // counted before the image, whose start tag holds them
    RowCounter Rows;
    CountingSink Counter;
    TextState Text;
    at2ansi::Pipeline Pipeline;
    std::string Today;
};

// The source of the input's text: the file, up to its record where it has one.
InputSource TextSource(Run& run, HostFile& inputFile)
{
    InputSource source = FileSource(inputFile);
    if (!run.Record.Found)
        return source;
    run.TextLimit = {source, run.Record.TextSize};
    return LimitedSource(run.TextLimit);
}

// An image's start tag holds its height: its rows are counted in a pass
// over the text before the one that converts it, which reads the file from
// its start again. False, said, on a failure.
bool CountImageRows(Run& run, HostFile& inputFile, const CommandLine& line)
{
    bool narrowed = false;
    int width = ScreenWidth(run.Record.Found ? &run.Record.Record : nullptr, line.Options, narrowed);
    InputStream counted = SourceInput(TextSource(run, inputFile), run.InputBlock, FileBlockSize, run.Latch);
    run.ImageRows = CountRows(counted, width);
    int error = 0;
    if (counted.Failure.Action == nullptr && !RewindFile(inputFile, error))
        LatchFailure(run.Latch, counted.Failure, "read", error);
    ReportFailure("input", inputFile, counted.Failure);
    return counted.Failure.Action == nullptr;
}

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
    bool recordNeeded = asked.Show || asked.Write || line.Options.Html || line.Options.Svg;
    if (recordNeeded && !HasReadableEnd(inputFile) && !KeepInputAsFile(inputFile, run.InputBlock)) {
        CloseHostFile(inputFile, error);
        return false;
    }
    bool recordWanted = recordNeeded || LaysOut(line.Options);
    bool endFailed = recordWanted && HasReadableEnd(inputFile) && !ReadRecordAtFileEnd(inputFile, run.Record, error);
    if (!endFailed && line.Options.Svg && !CountImageRows(run, inputFile, line)) {
        CloseHostFile(inputFile, error);
        return false;
    }
    run.Input = SourceInput(TextSource(run, inputFile), run.InputBlock, FileBlockSize, run.Latch);
    if (endFailed)
        LatchFailure(*run.Input.Latch, run.Input.Failure, "read", error);
    if (!RefillInput(run.Input) && run.Input.Failure.Action != nullptr) {
        CloseInput(inputFile, run.Input);
        ReportFailure("input", inputFile, run.Input.Failure);
        return false;
    }
    return true;
}

// The options as the run takes them, with what the input's record says of
// the screen, and the memory of its layout or its row counter, which is
// taken now, before the sandbox.
void ShapeRun(Run& run, const CommandLine& line, const GivenFields& given)
{
    const SauceRequest& asked = line.Record;
    // What --info writes is JSON, which no option of the conversion touches.
    run.Options = asked.Show ? at2ansi::Options{} : line.Options;
    const Sauce* known = run.Record.Found ? &run.Record.Record : nullptr;
    bool narrowed = false;
    run.Width = ScreenWidth(known, run.Options, narrowed);
    if (narrowed && (asked.Write || run.Options.Html || run.Options.Svg))
        WarnOfNarrowing(*known);
    if (LaysOut(run.Options)) {
        std::string title = line.InputPath != nullptr ? FileName(line.InputPath) : "stdin";
        PageCredits credits;
        ShapeLayout(known, given, run.Width, run.Options, title, credits);
        run.Screen.emplace(MakeLayout(run.Options));
        run.Screen->Frame.Credits = credits;
        run.Screen->Frame.Rows = run.ImageRows;
    } else if (asked.Write) {
        // The rows of a text converted without a layout are counted as it is written.
        StartRowCounter(run.Rows, run.Width);
        run.Counter.Rows = &run.Rows;
    }
    // Found before the sandbox, where the clock may be out of reach.
    if (asked.Write)
        run.Today = Today();
}

// Opens the output and wires the pipeline to it. False, said, when the
// output is the input itself, or may be.
bool StartOutput(Run& run, HostFile& inputFile, HostFile& outputFile)
{
    int error = 0;
    bool outputOpened = OpenOutputFile(outputFile, error);
    std::size_t blockSize = outputOpened ? BlockSizeFor(outputFile) : FileBlockSize;
    run.Counter.Inner = FileSink(outputFile);
    StartPipeline(run.Pipeline, run.Options, run.Text, run.Screen ? &*run.Screen : nullptr, Counted(run.Counter), {run.OutputBlock, blockSize},
                  {run.Staging, StagingSize(blockSize)}, run.Latch);
    if (!outputOpened) {
        LatchFailure(run.Latch, run.Pipeline.Output.Failure, "open", error);
    } else if (RefuseSameFile(inputFile, outputFile)) {
        CloseInput(inputFile, run.Input);
        CloseOutput(outputFile, run.Pipeline, false);
        return false;
    }
    return true;
}

// Converts the input, or with --info writes its record instead, and ends
// the output as asked: with --sauce, a Ctrl-Z and the record after the text.
// Returns whether the input ended cleanly.
bool ConvertInput(Run& run, const SauceRequest& asked, const GivenFields& given)
{
    if (asked.Show) {
        std::string json = SauceJson(run.Record.Found ? &run.Record.Record : nullptr);
        WriteOutput(run.Pipeline.Output, json.data(), json.size());
        return run.Input.Failure.Action == nullptr;
    }
    RunPipeline(run.Pipeline, run.Input);
    bool endedCleanly = run.Input.Failure.Action == nullptr;
    if (endedCleanly)
        EndPipeline(run.Pipeline);
    if (endedCleanly && asked.Write) {
        DrainPipeline(run.Pipeline); // all of the text played on the row counter
        std::uint64_t laidOut = run.Screen ? run.Screen->RowsWritten : CountedRows(run.Rows);
        WriteRecord(run.Pipeline, run.Counter, run.Record, given, {0, run.Width, laidOut, run.Options.Ice},
                    run.Today);
    }
    return endedCleanly;
}

// Opens both files, confines the process, converts, closes both. The output
// is opened once the input has given its first block or ended, so that an
// input that cannot be read leaves no new output behind, and an existing one
// untouched; so does an output that is the input itself. With --info the
// input's record is written instead of its text.
int RunConversion(HostFile& inputFile, HostFile& outputFile, const CommandLine& line, const GivenFields& given)
{
    static Run run;
    if (!StartInput(run, inputFile, line))
        return FailureStatus;
    ShapeRun(run, line, given);
    if (!StartOutput(run, inputFile, outputFile))
        return FailureStatus;
    EnterSandbox();
    bool endedCleanly = ConvertInput(run, line.Record, given);
    CloseInput(inputFile, run.Input);
    CloseOutput(outputFile, run.Pipeline, endedCleanly);
    ReportFailure("input", inputFile, run.Input.Failure);
    ReportFailure("output", outputFile, run.Pipeline.Output.Failure);
    return run.Latch.Set ? FailureStatus : 0;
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
    GivenFields given;
    std::string complaint;
    if (!TakeSauceRequest(line, given, complaint)) {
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

    int status = RunConversion(inputFile, outputFile, line, given);
    if (BreakWasPressed()) {
        WriteConsoleLine(console, "^C");
        status = InterruptedStatus;
    }
    CloseConsole(console);
    return status;
}
