// The command confines itself while it converts: the kernel shows the filter
// on a run that waits for its input, and a call outside what converting
// needs fails with EPERM while the conversion goes on.
#include "command_runner.hpp"

#include <at2ansi/at2ansi.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace at2ansi::testing {
namespace {

struct Sandbox : ::testing::Test {
    TempDir Dir;
};

std::string StatusLine(int process, const std::string& name)
{
    std::string status = ReadFile("/proc/" + std::to_string(process) + "/status");
    std::size_t at = status.find("\n" + name + ":");
    return at == std::string::npos ? "" : status.substr(at + 1, status.find('\n', at + 1) - at - 1);
}

TEST_F(Sandbox, AWaitingRunIsConfined)
{
    // The sandbox closes once the output is open, which is when the input
    // has given its first piece.
    TerminalRun run = StartOnTerminal({"-", "out.ans"}, Dir.Path);
    FeedInput(run, "@1F@still ");
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (StatusLine(run.Child, "Seccomp") != "Seccomp:\t2" && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(StatusLine(run.Child, "Seccomp"), "Seccomp:\t2");
    EXPECT_EQ(StatusLine(run.Child, "NoNewPrivs"), "NoNewPrivs:\t1");
    FeedInput(run, "converts");
    CloseInput(run);
    EXPECT_EQ(WaitForExit(run), 0);
    EXPECT_EQ(ReadFile(Dir / "out.ans"), "\x1b[0;1;44mstill converts");
}

TEST_F(Sandbox, OpeningAFileFailsWhileConverting)
{
    WriteFile(Dir / "in.txt", "@1F@text");
    Outcome outcome = RunCommand(WithFaults({{"in.txt", "out.ans"}}, "AT2ANSI_PROBE_OPEN=in.txt"), Dir.Path);
    EXPECT_EQ(outcome.Status, 0);
    EXPECT_EQ(outcome.Stderr, "probe: open in.txt: Operation not permitted\n");
    EXPECT_EQ(ReadFile(Dir / "out.ans"), "\x1b[0;1;44mtext");
}

} // namespace
} // namespace at2ansi::testing
