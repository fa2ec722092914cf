#include "command_line.hpp"

#include <string_view>

namespace at2ansi {

namespace {

const char* PathArgument(std::string_view argument)
{
    return argument.empty() || argument == "-" ? nullptr : argument.data();
}

// The first of --help and --version is the one answered.
void Ask(CommandLine& line, Request request)
{
    if (line.Asked == Request::Convert)
        line.Asked = request;
}

// Takes an option with a value, "name=value"; false for one unknown.
bool TakeValueOption(std::string_view option, CommandLine& line)
{
    std::size_t equals = option.find('=');
    std::string_view name = option.substr(0, equals);
    const char* value = option.data() + equals + 1;
    if (equals == std::string_view::npos)
        return false;
    if (name == "title")
        line.Record.Title = value;
    else if (name == "author")
        line.Record.Author = value;
    else if (name == "group")
        line.Record.Group = value;
    else
        return false;
    return true;
}

// Takes one option, by its long name or its letter; false for one unknown.
bool TakeOption(std::string_view name, CommandLine& line)
{
    if (name == "info")
        line.Record.Show = true;
    else if (name == "sauce")
        line.Record.Write = true;
    else if (name == "utf8" || name == "u")
        line.Conversion.Utf8 = true;
    else if (name == "vga")
        line.Conversion.Vga = true;
    else if (name == "quiet" || name == "q")
        line.Quiet = true;
    else if (name == "help" || name == "h")
        Ask(line, Request::Help);
    else if (name == "version")
        Ask(line, Request::Version);
    else
        return false;
    return true;
}

void Refuse(CommandLine& line, std::string_view option)
{
    line.Asked = Request::Refuse;
    line.Refusal = "unknown option '" + std::string(option) + "'";
}

// Takes the options of one argument: "--name", or letters after one "-".
bool TakeOptions(std::string_view argument, CommandLine& line)
{
    if (argument.starts_with("--")) {
        bool known = TakeOption(argument.substr(2), line) || TakeValueOption(argument.substr(2), line);
        if (!known)
            Refuse(line, argument);
        return known;
    }
    for (char letter : argument.substr(1)) {
        if (!TakeOption(std::string_view(&letter, 1), line)) {
            Refuse(line, std::string("-") + letter);
            return false;
        }
    }
    return true;
}

} // namespace

CommandLine ParseCommandLine(int argc, char** argv)
{
    CommandLine line;
    int next = 1;
    for (; next < argc; ++next) {
        std::string_view argument = argv[next];
        if (argument == "--") {
            ++next;
            break;
        }
        if (argument.size() < 2 || argument[0] != '-')
            break;
        if (!TakeOptions(argument, line))
            return line;
    }
    if (next < argc)
        line.InputPath = PathArgument(argv[next]);
    if (next + 1 < argc)
        line.OutputPath = PathArgument(argv[next + 1]);
    return line;
}

} // namespace at2ansi
