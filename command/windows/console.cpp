#include "../console.hpp"

#include <windows.h>

namespace at2ansi {

namespace {

// The console is a courtesy: what cannot be written to it is let go.
void WriteToConsole(const Console& console, std::string_view text)
{
    DWORD written = 0;
    if (console.Handle != nullptr)
        WriteFile(console.Handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

void ClearScreen(const Console& console)
{
    CONSOLE_SCREEN_BUFFER_INFO screen;
    if (console.Handle == nullptr || !GetConsoleScreenBufferInfo(console.Handle, &screen))
        return;
    DWORD cells = static_cast<DWORD>(screen.dwSize.X) * static_cast<DWORD>(screen.dwSize.Y);
    DWORD done = 0;
    COORD home{0, 0};
    FillConsoleOutputCharacterA(console.Handle, ' ', cells, home, &done);
    FillConsoleOutputAttribute(console.Handle, screen.wAttributes, cells, home, &done);
    SetConsoleCursorPosition(console.Handle, home);
}

} // namespace

Console OpenConsole()
{
    // The console's own screen, whatever the standard output is bound to.
    HANDLE screen = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    return {screen == INVALID_HANDLE_VALUE ? nullptr : screen};
}

// The console's screen is cleared through its own calls, not a sequence.
void ClearConsoleWithLine(const Console& console, std::string_view line)
{
    ClearScreen(console);
    WriteConsoleLine(console, line);
}

void WriteConsoleLine(const Console& console, std::string_view line)
{
    WriteToConsole(console, line);
    WriteToConsole(console, "\r\n");
}

void CloseConsole(Console& console)
{
    if (console.Handle != nullptr)
        CloseHandle(console.Handle);
    console.Handle = nullptr;
}

// A console's input, not NUL, which is a character device too.
bool StandardInputIsTerminal()
{
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

// The console ends what is typed at a Ctrl-Z that starts a line.
const char* EndOfTypingKeys()
{
    return "Ctrl-Z and Enter";
}

} // namespace at2ansi
