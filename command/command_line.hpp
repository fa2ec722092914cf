// What the user asked for on the command line: a conversion of INPUT into
// OUTPUT with some options, or the help or version text.
#pragma once

#include "options.hpp"

#include <at2ansi/at2ansi.hpp>

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace at2ansi {

enum class Request { Convert, Help, Version, Refuse };

// What is asked of the input's SAUCE record and of the output's.
struct SauceRequest {
    bool Show = false;            // --info: print the input's record, convert nothing
    bool Write = false;           // --sauce: end the output with a record
    // --title, --author, --group, in UTF-8 as given
    std::optional<std::string_view> Title, Author, Group;
};

struct CommandLine {
    Request Asked = Request::Convert;
    at2ansi::Options Options;         // how the output is written
    bool Quiet = false;               // leave the console alone
    SauceRequest Record;
    const char* InputPath = nullptr;  // null for the standard input
    const char* OutputPath = nullptr; // null for the standard output
    std::string Refusal;              // why the command line was refused
};

// The command line with every argument in UTF-8. On Windows the arguments
// are taken afresh from the system; elsewhere they are used as they come.
char** HostArguments(int& argc, char** argv);

// Where options may stand: anywhere among the paths, as GNU tools take
// them, or only before the first path, as POSIX has it.
enum class OptionPlaces { AmongPaths, BeforePaths };

// BeforePaths when POSIXLY_CORRECT is set, as for GNU tools.
OptionPlaces OptionPlacesAsked();

// Options may come before, between and after the two paths; "--" ends
// them, and so does the first path under OptionPlaces::BeforePaths, so that
// any file can be named (./--help, or after "--"). Long options are spelt
// in full. Short options may be bundled (-uq); a value follows its option
// in the same argument or the next (-wN, -w N, --width=N, --width N). A
// missing path, an empty one and "-" mean the standard stream; a third path
// is refused, so that `at2ansi *.txt` never writes over a file.
CommandLine ParseCommandLine(int argc, char** argv, std::span<const OptionRow> table = CommandOptions(),
                             OptionPlaces places = OptionPlaces::AmongPaths);

} // namespace at2ansi
