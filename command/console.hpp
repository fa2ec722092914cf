// The screen in front of the user (its handle in host_handles.hpp), apart from the standard output: on POSIX
// the controlling terminal, on Windows the process's console. Without one
// every operation does nothing.
#pragma once

#include "host_handles.hpp"

#include <string_view>

namespace at2ansi {

Console OpenConsole();

// Erases the whole screen, puts the cursor at the top-left corner and
// writes `line` and a line break there, in one write where the host allows.
void ClearConsoleWithLine(const Console& console, std::string_view line);

// Writes `line` and a line break.
void WriteConsoleLine(const Console& console, std::string_view line);

void CloseConsole(Console& console);

// Whether the standard input is a terminal, where the user types the text.
bool StandardInputIsTerminal();

// The keys that end what is typed there, such as "Ctrl-D".
const char* EndOfTypingKeys();

} // namespace at2ansi
