#include "../console.hpp"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace at2ansi {

namespace {

// The console is a courtesy: what cannot be written to it is let go. SIGTTOU
// is held off while writing, so that a job sent to the background after it
// started is never stopped by it.
void WriteToConsole(const Console& console, std::string_view text)
{
    if (console.Descriptor < 0)
        return;
    sigset_t stopSignal, previous;
    sigemptyset(&stopSignal);
    sigaddset(&stopSignal, SIGTTOU);
    sigprocmask(SIG_BLOCK, &stopSignal, &previous);
    while (!text.empty()) {
        ssize_t count = write(console.Descriptor, text.data(), text.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        text.remove_prefix(static_cast<std::size_t>(count));
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

} // namespace

// A job started in the background leaves the screen to the one in front,
// and has no console: with `stty tostop` a write would even stop it.
Console OpenConsole()
{
    int terminal = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (terminal >= 0 && tcgetpgrp(terminal) != getpgrp()) {
        close(terminal);
        terminal = -1;
    }
    return {terminal};
}

void ClearConsoleWithLine(const Console& console, std::string_view line)
{
    std::string screen = "\x1b[2J\x1b[H";
    screen.append(line).push_back('\n');
    WriteToConsole(console, screen);
}

void WriteConsoleLine(const Console& console, std::string_view line)
{
    WriteToConsole(console, line);
    WriteToConsole(console, "\n");
}

void CloseConsole(Console& console)
{
    if (console.Descriptor >= 0)
        close(console.Descriptor);
    console.Descriptor = -1;
}

bool StandardInputIsTerminal()
{
    return isatty(STDIN_FILENO) == 1;
}

const char* EndOfTypingKeys()
{
    return "Ctrl-D";
}

} // namespace at2ansi
