/*
 * Runs a command in a child process with the descriptors, limits and environment an Invocation
 * asks for, and hands back its status and output. RunCommand and RunWithPipes fork, let
 * StartCommand turn the child into the command, and end in Finish, which waits and then reads the
 * files the child wrote. StartOnTerminal returns while the command still runs on a
 * pseudo-terminal; the caller types, feeds and watches through the TerminalRun and must end with
 * WaitForExit, which reaps the child and closes the descriptors. In the child, a checked step that
 * fails ends in _exit(127), never in an exception.
 */
#include "command_runner.hpp"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace at2ansi::testing {

namespace {

// The tests may start without standard streams (CI gives them no input).
// Keeping descriptors 0 to 2 taken means that no pipe or file opened here
// lands on one of them and is then closed by mistake.
const bool StandardStreamsTaken = [] {
    // open takes the lowest free number, so counting upwards fills the very gap just found: with 0
    // taken and 1 closed, it returns 1.
    for (int descriptor = 0; descriptor < 3; ++descriptor)
        if (fcntl(descriptor, F_GETFD) == -1)
            open("/dev/null", O_RDWR);
    return true;
}();

void Redirect(const std::string& path, int flags, int target)
{
    int descriptor = open(path.c_str(), flags, 0666);
    if (descriptor < 0 || dup2(descriptor, target) < 0)
        _exit(127);
    if (descriptor != target) // it lands on the target itself when that was closed
        close(descriptor);
}

// In the child: lays out the descriptors and limits, then runs the command.
[[noreturn]] void StartCommand(const Invocation& invocation, const std::filesystem::path& workDir,
                               const std::filesystem::path& stdoutPath)
{
    // A process that already leads its group, as on both terminal paths, cannot start a session:
    // the call then fails, the result is ignored and the process keeps its terminal.
    setsid(); // no controlling terminal: nothing reaches the developer's screen
    // Comes before the opens, so relative paths in the invocation resolve in workDir. workDir
    // itself must be absolute, for it is joined to .stderr after the move.
    if (chdir(workDir.c_str()) != 0)
        _exit(127);
    if (!invocation.KeepStderr)
        Redirect((workDir / ".stderr").string(), O_WRONLY | O_CREAT | O_TRUNC, STDERR_FILENO);
    // An empty path leaves descriptor 0 free, and the output file opened next may land on it;
    // Redirect then moves it to 1 and closes 0 again, so the input stays closed.
    if (invocation.StdinPath.empty())
        close(STDIN_FILENO);
    else if (invocation.StdinPath != "|")
        Redirect(invocation.StdinPath, O_RDONLY, STDIN_FILENO);
    if (invocation.StdoutPath == "-")
        close(STDOUT_FILENO);
    else if (invocation.StdoutPath != "|")
        Redirect(stdoutPath, O_WRONLY | O_CREAT | (invocation.AppendStdout ? O_APPEND : O_TRUNC),
                 STDOUT_FILENO);
    if (invocation.FileSizeLimit >= 0) {
        rlimit limit{static_cast<rlim_t>(invocation.FileSizeLimit), static_cast<rlim_t>(invocation.FileSizeLimit)};
        setrlimit(RLIMIT_FSIZE, &limit);
        signal(SIGXFSZ, SIG_IGN); // so that the write fails instead
    }
    // An ignored signal stays ignored across fork and execv, and RunWithPipes and StartOnTerminal
    // ignore SIGPIPE in the test process, so the default is put back here.
    signal(SIGPIPE, invocation.IgnoreBrokenPipe ? SIG_IGN : SIG_DFL);
    for (const std::string& variable : invocation.Environment)
        putenv(const_cast<char*>(variable.c_str()));
    std::vector<char*> argv;
    // The last word, sh, becomes $0 of the script, so "$@" begins with the first word pushed after
    // it.
    if (!invocation.Shell.empty()) {
        for (const char* word : {"/bin/sh", "-c", invocation.Shell.c_str(), "sh"})
            argv.push_back(const_cast<char*>(word));
    }
#if defined(AT2ANSI_EMULATOR)
    // A command built for another CPU starts through its emulator.
    std::string emulator = AT2ANSI_EMULATOR;
    // Splits at each bar in place, so the words point into emulator, which has to live until
    // execv. For "run|-x" the words start at 0 and 4; the second search finds nothing, min gives
    // 6, the string's own terminator, and at becomes 7, which ends the loop.
    for (std::size_t at = 0; at <= emulator.size();) {
        std::size_t end = std::min(emulator.find('|', at), emulator.size());
        emulator[end] = '\0';
        argv.push_back(emulator.data() + at);
        at = end + 1;
    }
#endif
    argv.push_back(const_cast<char*>(invocation.Command));
    for (const std::string& arg : invocation.Args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

Outcome Finish(pid_t child, const std::filesystem::path& workDir, const std::filesystem::path& stdoutPath,
               bool capture)
{
    int status = 0;
    waitpid(child, &status, 0);
    Outcome outcome;
    outcome.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (capture)
        outcome.Stdout = ReadFile(stdoutPath);
    outcome.Stderr = ReadFile(workDir / ".stderr");
    return outcome;
}

// Reads what the terminal has for up to `milliseconds`. Returns the count
// read, 0 when nothing came, or -1 when the terminal has closed.
long ReadScreen(TerminalRun& run, int milliseconds)
{
    // A hang-up wakes poll as well; on Linux the read then fails once no process holds the other
    // side, and that gives the -1.
    pollfd ready{run.Terminal, POLLIN, 0};
    if (poll(&ready, 1, milliseconds) <= 0)
        return 0;
    char buffer[4096];
    ssize_t count = read(run.Terminal, buffer, sizeof buffer);
    if (count <= 0)
        return -1;
    run.Screen.append(buffer, static_cast<std::size_t>(count));
    return count;
}

} // namespace

Outcome RunCommand(const Invocation& invocation, const std::filesystem::path& workDir)
{
    bool capture = invocation.StdoutPath.empty();
    std::filesystem::path stdoutPath = capture ? workDir / ".stdout" : std::filesystem::path(invocation.StdoutPath);
    pid_t child = fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0)
        StartCommand(invocation, workDir, stdoutPath);
    return Finish(child, workDir, stdoutPath, capture);
}

// The function keeps a reference: received must outlive it, and is complete only after
// RunWithPipes has joined its threads.
std::function<void(int)> CollectInto(std::string& received)
{
    return [&received](int descriptor) {
        char buffer[65536];
        ssize_t count;
        while ((count = read(descriptor, buffer, sizeof buffer)) > 0)
            received.append(buffer, static_cast<std::size_t>(count));
    };
}

Outcome RunWithPipes(const Invocation& invocation, const std::filesystem::path& workDir,
                     const std::function<void(int)>& feed, const std::function<void(int)>& drain)
{
    int input[2], output[2];
    if (pipe(input) != 0 || pipe(output) != 0)
        throw std::runtime_error("pipe failed");
    signal(SIGPIPE, SIG_IGN); // the feeder learns of a closed pipe from its write
    pid_t child = fork();
    if (child == 0) {
        dup2(input[0], STDIN_FILENO);
        dup2(output[1], STDOUT_FILENO);
        // The command must not inherit input[1]: holding a write end of its own input, it would
        // never see the end. The descriptors are above 2, so the duplicates just made survive this
        // loop.
        for (int descriptor : {input[0], input[1], output[0], output[1]})
            close(descriptor);
        Invocation piped = invocation;
        piped.StdinPath = piped.StdoutPath = "|";
        StartCommand(piped, workDir, {});
    }
    // With output[1] still open here the drain would never reach its end, and with input[0] open a
    // write to a command that has ended could block instead of failing.
    close(input[0]);
    close(output[1]);
    std::thread feeder([&] { feed(input[1]); close(input[1]); });
    std::thread drainer([&] { drain(output[0]); close(output[0]); });
    feeder.join();
    drainer.join();
    return Finish(child, workDir, {}, false);
}

Invocation WithFaults(Invocation invocation, const std::string& setting)
{
    invocation.Command = AT2ANSI_PRELOADABLE_COMMAND;
    // Replaces the whole list, so variables the caller had set are lost; add them to the returned
    // invocation instead.
    invocation.Environment = {"LD_PRELOAD=" FAULT_SHIM, setting, "ASAN_OPTIONS=verify_asan_link_order=0"};
    return invocation;
}

// A file that cannot be opened reads as an empty string, so a missing file and an empty one look
// alike.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::filesystem::path& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "at2ansi-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    Path = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(Path, ignored);
}

namespace {

// In the session leader, which holds the terminal's foreground: runs the
// command as a job in the background, with `stty tostop` set, and ends with
// its status, or 126 when the terminal stopped it.
[[noreturn]] void StartInBackground(const Invocation& invocation, const std::filesystem::path& workDir,
                                    int terminal)
{
    termios modes;
    tcgetattr(terminal, &modes);
    // Under TOSTOP the terminal stops a background job that writes to it. It is set before the
    // fork so that the job cannot write first.
    modes.c_lflag |= TOSTOP;
    tcsetattr(terminal, TCSANOW, &modes);
    close(terminal);
    pid_t job = fork();
    if (job == 0) {
        // Its own group puts the job in the background, and as that group's leader it stays in
        // this session when StartCommand calls setsid.
        setpgid(0, 0);
        StartCommand(invocation, workDir, workDir / ".stdout");
    }
    int status = 0;
    waitpid(job, &status, WUNTRACED);
    if (WIFSTOPPED(status)) {
        kill(job, SIGKILL);
        _exit(126);
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 127);
}

} // namespace

TerminalRun StartOnTerminal(const std::vector<std::string>& args, const std::filesystem::path& workDir,
                            TerminalSetting setting)
{
    TerminalRun run;
    run.Terminal = posix_openpt(O_RDWR | O_NOCTTY);
    if (run.Terminal < 0 || grantpt(run.Terminal) != 0 || unlockpt(run.Terminal) != 0)
        throw std::runtime_error("no pseudo-terminal");
    std::string follower = ptsname(run.Terminal);
    run.Follower = open(follower.c_str(), O_RDWR | O_NOCTTY);
    int input[2];
    if (pipe(input) != 0)
        throw std::runtime_error("pipe failed");
    signal(SIGPIPE, SIG_IGN);

    run.Child = fork();
    if (run.Child == 0) {
        setsid();
        int terminal = open(follower.c_str(), O_RDWR); // becomes the controlling terminal
        if (terminal < 0 || ioctl(terminal, TIOCSCTTY, 0) != 0)
            _exit(127);
        // No echo, so the screen holds only what the command writes; the
        // interrupt keys still send their signals.
        termios modes;
        tcgetattr(terminal, &modes);
        modes.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(terminal, TCSANOW, &modes);
        close(run.Follower);
        if (dup2(setting.InputFromTerminal ? terminal : input[0], STDIN_FILENO) < 0)
            _exit(127);
        close(input[0]);
        close(input[1]);
        Invocation invocation{args};
        invocation.StdinPath = "|";
        invocation.KeepStderr = setting.ErrorsOnTerminal;
        if (setting.ErrorsOnTerminal && dup2(terminal, STDERR_FILENO) < 0)
            _exit(127);
        if (setting.InBackground)
            StartInBackground(invocation, workDir, terminal);
        close(terminal);
        StartCommand(invocation, workDir, workDir / ".stdout");
    }
    close(input[0]);
    run.InputWriter = input[1];
    return run;
}

// Searches all of Screen from the start of the run, so text that appeared before an earlier wait
// matches at once. Text split over two reads is still found.
bool WaitForScreen(TerminalRun& run, const std::string& text)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (run.Screen.find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline || ReadScreen(run, 100) < 0)
            return false;
    }
    return true;
}

void Type(const TerminalRun& run, const std::string& keys)
{
    if (write(run.Terminal, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
        throw std::runtime_error("cannot type on the terminal");
}

void FeedInput(TerminalRun& run, const std::string& bytes)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        ssize_t count = write(run.InputWriter, bytes.data() + written, bytes.size() - written);
        if (count <= 0)
            return;
        written += static_cast<std::size_t>(count);
    }
}

void CloseInput(TerminalRun& run)
{
    if (run.InputWriter >= 0)
        close(run.InputWriter);
    run.InputWriter = -1;
}

int WaitForExit(TerminalRun& run)
{
    int status = 0;
    while (waitpid(run.Child, &status, WNOHANG) == 0)
        ReadScreen(run, 50);
    // The loop above keeps reading so that the command cannot block on a full terminal. Once it
    // has ended, letting go of this side allows the reads to finish after the leftover output. The
    // descriptor numbers are stale afterwards, so call this once per run.
    close(run.Follower);
    while (ReadScreen(run, 50) > 0) {
    }
    CloseInput(run);
    close(run.Terminal);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace at2ansi::testing
