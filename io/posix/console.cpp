/*
 * Writes to the controlling terminal through one descriptor, which OpenConsole obtains and
 * CloseConsole gives up; -1 stands for no console, and then writing and closing do nothing.
 */
#include "../console.hpp"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace at2ansi {

namespace {

// The console is a courtesy: what cannot be written to it is let go.
void WriteToConsole(const Console& console, std::string_view text)
{
    while (console.Descriptor >= 0 && !text.empty()) {
        ssize_t count = write(console.Descriptor, text.data(), text.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return;
        // write may take only part of the text: if 4 of 10 bytes went out, the next round sends
        // the other 6.
        text.remove_prefix(static_cast<std::size_t>(count));
    }
}

} // namespace

Console OpenConsole()
{
    return {open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC)};
}

void ClearConsole(const Console& console)
{
    WriteToConsole(console, "\x1b[2J\x1b[H");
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

} // namespace at2ansi
