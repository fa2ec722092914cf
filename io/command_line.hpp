// What the user asked for on the command line: a conversion of INPUT into
// OUTPUT, or the help or version text.
#pragma once

#include <at2ansi/at2ansi.hpp>

namespace at2ansi {

enum class Request { Convert, Help, Version };

struct CommandLine {
    Request Asked = Request::Convert;
    Options Conversion;               // how the output is written
    const char* InputPath = nullptr;  // null for the standard input
    const char* OutputPath = nullptr; // null for the standard output
};

// The command line with every argument in UTF-8. On Windows the arguments
// are taken afresh from the system; elsewhere they are used as they come.
char** HostArguments(int& argc, char** argv);

// --help, -h and --version count only as the first argument, so that any
// file can still be named (./--help). A missing argument, an empty one and
// "-" all mean the standard stream; arguments after the second are ignored.
CommandLine ParseCommandLine(int argc, char** argv);

} // namespace at2ansi
