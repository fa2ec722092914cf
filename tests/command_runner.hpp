// Runs the built command as a user would: real files, real descriptors,
// and, when asked, a pseudo-terminal as its controlling terminal.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace at2ansi::testing {

struct Invocation {
    std::vector<std::string> Args;
    std::string StdinPath = "/dev/null";  // empty: started with the standard input closed
    std::string StdoutPath;     // empty: captured; "-": started with the standard output closed
    bool AppendStdout = false;  // open the standard output as `>>` would
    std::vector<std::string> Environment; // NAME=value pairs added to the command's
    long FileSizeLimit = -1;    // bytes any one file may reach (RLIMIT_FSIZE), or none
    bool IgnoreBrokenPipe = false; // start with SIGPIPE ignored, as some parents do
    bool KeepStderr = false;    // leave the standard error where it is; else it is captured
    const char* Command = AT2ANSI_COMMAND;
    // Non-empty: a script that `sh -c` runs, in which "$@" is the command
    // with its Args, so that the shell expands what a user would type.
    std::string Shell;
};

// The invocation with the fault shim loaded into the command, brought on by
// `setting` (see fault_shim.cpp). A command linked statically takes no
// shim, so a dynamically linked build of it runs instead.
Invocation WithFaults(Invocation invocation, const std::string& setting);

struct Outcome {
    int Status = -1;            // exit status, or -1 when killed by a signal
    std::string Stdout;
    std::string Stderr;
};

// Runs with no controlling terminal, so the console steps are skipped.
Outcome RunCommand(const Invocation& invocation, const std::filesystem::path& workDir);

// Runs with pipes for the standard input and output: `feed` writes into the
// one and `drain` reads from the other, each on a thread of its own, and
// each closes its end when done.
Outcome RunWithPipes(const Invocation& invocation, const std::filesystem::path& workDir,
                     const std::function<void(int)>& feed, const std::function<void(int)>& drain);

// A drain for RunWithPipes that collects all the command writes into `received`.
std::function<void(int)> CollectInto(std::string& received);

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& content);

// A fresh folder, removed with all it holds when the test ends.
struct TempDir {
    std::filesystem::path Path;
    TempDir();
    ~TempDir();
    std::filesystem::path operator/(const std::string& name) const { return Path / name; }
};

} // namespace at2ansi::testing

namespace at2ansi::testing {

// The command started with a pseudo-terminal as its controlling terminal
// (and so as its console), its standard input a pipe that the test feeds.
struct TerminalRun {
    int Child = -1;
    int Terminal = -1;      // the pseudo-terminal's master side
    int Follower = -1;      // its other side, held open so that reads wait for the command
    int InputWriter = -1;   // the write end of the command's standard input
    std::string Screen;     // all the command has written to the terminal so far
};

struct TerminalSetting {
    // The command runs as a background job of the terminal, with `stty
    // tostop` set; the status is 126 if the terminal stops it.
    bool InBackground = false;
    // Its messages go to the terminal too, as they do in a shell.
    bool ErrorsOnTerminal = false;
    // Its standard input is the terminal, typed on, instead of a pipe.
    bool InputFromTerminal = false;
};

TerminalRun StartOnTerminal(const std::vector<std::string>& args, const std::filesystem::path& workDir,
                            TerminalSetting setting = {});

// Reads what the terminal shows until `text` has appeared; false on time-out.
bool WaitForScreen(TerminalRun& run, const std::string& text);

// Types on the terminal's keyboard.
void Type(const TerminalRun& run, const std::string& keys);

void FeedInput(TerminalRun& run, const std::string& bytes);
void CloseInput(TerminalRun& run);

// Waits for the command to end and collects the rest of the screen.
// Returns the exit status, or -1 when a signal killed it.
int WaitForExit(TerminalRun& run);

} // namespace at2ansi::testing
