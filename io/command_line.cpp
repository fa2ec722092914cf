/*
 * Goes by position alone: the first argument is tested as a request and also kept as the input
 * path, the second is the output path.
 */
#include "command_line.hpp"

#include <string_view>

namespace at2ansi {

namespace {

const char* PathArgument(int argc, char** argv, int index)
{
    // With one argument argc is 2, so index 2 yields null.
    if (index >= argc)
        return nullptr;
    std::string_view argument = argv[index];
    return argument.empty() || argument == "-" ? nullptr : argv[index];
}

} // namespace

CommandLine ParseCommandLine(int argc, char** argv)
{
    CommandLine line;
    std::string_view first = argc > 1 ? argv[1] : "";
    if (first == "--help" || first == "-h")
        line.Asked = Request::Help;
    else if (first == "--version")
        line.Asked = Request::Version;
    line.InputPath = PathArgument(argc, argv, 1);
    line.OutputPath = PathArgument(argc, argv, 2);
    return line;
}

} // namespace at2ansi
