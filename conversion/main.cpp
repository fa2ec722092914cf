// at2ansi [INPUT [OUTPUT]]: converts at-sign colour codes into ANSI text.

#include "../io/console.hpp"
#include "../io/file_streams.hpp"
#include "../io/interrupts.hpp"
#include "driver.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace at2ansi {

namespace {

constexpr std::string_view TitleLine =
    "                Nimbrel @-CODE to Ansi converter version 1.3";

constexpr int FailureStatus = 1;

// A missing argument, an empty one and "-" all mean the standard stream.
const char* PathArgument(int argc, char** argv, int index)
{
    if (index >= argc)
        return nullptr;
    const char* argument = argv[index];
    if (argument[0] == '\0' || std::strcmp(argument, "-") == 0)
        return nullptr;
    return argument;
}

std::string Describe(const char* role, const HostFile& file)
{
    if (file.Path == nullptr)
        return std::string("standard ") + role;
    return std::string(role) + " '" + file.Path + "'";
}

// A reader that has gone away (a pipe into head) is no news to the user.
void ReportFailure(const char* role, const HostFile& file, const StreamFailure& failure)
{
    if (failure.Action != nullptr && failure.Error != EPIPE)
        std::fprintf(stderr, "at2ansi: cannot %s %s: %s\n", failure.Action,
                     Describe(role, file).c_str(), std::strerror(failure.Error));
}

void CloseInput(HostFile& file, InputStream& input)
{
    int error = 0;
    if (!CloseHostFile(file, error))
        LatchFailure(*input.Latch, input.Failure, "close", error);
}

// Hands over what the stream still holds, even after a failure, then closes.
void CloseOutput(HostFile& file, OutputStream& output)
{
    DrainOutput(output);
    int error = 0;
    if (!CloseHostFile(file, error))
        LatchFailure(*output.Latch, output.Failure, "close", error);
}

// Opens both files, converts, closes both. An input that cannot be opened,
// or an output that is the input itself, leaves the output untouched.
int RunConversion(HostFile& inputFile, HostFile& outputFile)
{
    static char inputBlock[FileBlockSize];
    static char outputBlock[FileBlockSize];
    FailureLatch latch;
    InputStream input = SourceInput(FileSource(inputFile), inputBlock, FileBlockSize, latch);
    OutputStream output = SinkOutput(FileSink(outputFile), outputBlock, FileBlockSize, latch);

    int error = 0;
    if (!OpenInputFile(inputFile, error)) {
        LatchFailure(latch, input.Failure, "open", error);
        ReportFailure("input", inputFile, input.Failure);
        return FailureStatus;
    }
    if (!OpenOutputFile(outputFile, error)) {
        LatchFailure(latch, output.Failure, "open", error);
    } else if (IsSameFile(inputFile, outputFile)) {
        std::fprintf(stderr, "at2ansi: %s and %s are the same file\n",
                     Describe("input", inputFile).c_str(), Describe("output", outputFile).c_str());
        CloseInput(inputFile, input);
        CloseOutput(outputFile, output);
        return FailureStatus;
    } else if (outputFile.Path != nullptr && !EmptyOutputFile(outputFile, error)) {
        LatchFailure(latch, output.Failure, "open", error);
    }

    ConvertStream(input, output);
    CloseInput(inputFile, input);
    CloseOutput(outputFile, output);
    ReportFailure("input", inputFile, input.Failure);
    ReportFailure("output", outputFile, output.Failure);
    return latch.Set ? FailureStatus : 0;
}

} // namespace

} // namespace at2ansi

int main(int argc, char** argv)
{
    using namespace at2ansi;
    InstallInterruptHandlers();
    GuardStandardStreams();
    HostFile inputFile{PathArgument(argc, argv, 1)};
    HostFile outputFile{PathArgument(argc, argv, 2)};

    Console console = OpenConsole();
    ClearConsole(console);
    WriteConsoleLine(console, TitleLine);

    int status = RunConversion(inputFile, outputFile);
    if (BreakWasPressed()) {
        WriteConsoleLine(console, "^C");
        status = InterruptedStatus;
    }
    CloseConsole(console);
    return status;
}
