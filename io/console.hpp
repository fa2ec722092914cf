// The screen in front of the user, apart from the standard output: on POSIX
// the controlling terminal, on Windows the process's console. Without one
// every operation does nothing.
#pragma once

#include <string_view>

namespace at2ansi {

struct Console {
#ifdef _WIN32
    void* Handle = nullptr; // a Windows HANDLE
#else
    int Descriptor = -1;
#endif
};

Console OpenConsole();

// Erases the whole screen, puts the cursor at the top-left corner and
// writes `line` and a line break there, in one write where the host allows.
void ClearConsoleWithLine(const Console& console, std::string_view line);

// Writes `line` and a line break.
void WriteConsoleLine(const Console& console, std::string_view line);

void CloseConsole(Console& console);

} // namespace at2ansi
