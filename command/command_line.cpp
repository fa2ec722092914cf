#include "command_line.hpp"

#include "visible_text.hpp"

#include <cstdlib>
#include <string_view>

namespace at2ansi {

namespace {

// The arguments, and the next one still to be taken.
struct Arguments {
    int Count;
    char** Values;
    int Next = 1;
};

// Null, for the standard stream, where no path or an empty one or "-" is given.
const char* PathArgument(const char* argument)
{
    return argument == nullptr || *argument == '\0' || std::string_view(argument) == "-" ? nullptr : argument;
}

std::string Quoted(std::string_view text)
{
    return "'" + VisibleText(text) + "'";
}

void Refuse(CommandLine& line, std::string reason)
{
    line.Asked = Request::Refuse;
    line.Refusal = std::move(reason);
}

// Takes an option that has a value, the user's `spelling` of it named in
// messages. The value is `attached` to the option (after "=", or after the
// letter), or else it is the next argument.
void TakeWithValue(const OptionRow& row, const std::string& spelling, const char* attached, Arguments& arguments,
                   CommandLine& line)
{
    if (attached == nullptr) {
        if (arguments.Next == arguments.Count)
            return Refuse(line, "option " + spelling + " needs a value");
        attached = arguments.Values[arguments.Next++];
    }
    if (row.Take(line, attached))
        return;
    std::string reason = "invalid value " + Quoted(attached) + " for option " + spelling;
    if (!row.Accepts.empty())
        reason.append(": ").append(row.Accepts);
    Refuse(line, std::move(reason));
}

// "--name", or "--name=value".
void TakeLong(std::string_view argument, std::span<const OptionRow> table, Arguments& arguments,
              CommandLine& line)
{
    std::string_view body = argument.substr(2);
    std::size_t equals = body.find('=');
    std::string_view name = body.substr(0, equals);
    std::string spelling = Quoted(argument.substr(0, 2 + name.size()));
    for (const OptionRow& row : table) {
        if (row.Name != name)
            continue;
        if (!row.Value.empty())
            return TakeWithValue(row, spelling, equals == body.npos ? nullptr : body.data() + equals + 1,
                                 arguments, line);
        if (equals != body.npos)
            return Refuse(line, "option " + spelling + " takes no value, in " + Quoted(argument));
        row.Take(line, {});
        return;
    }
    Refuse(line, "unknown option " + Quoted(argument));
}

// "-x", or letters after one "-", the last of them perhaps with its value.
void TakeShort(std::string_view argument, std::span<const OptionRow> table, Arguments& arguments,
               CommandLine& line)
{
    for (std::size_t at = 1; at < argument.size(); ++at) {
        // The argument when it is the letter alone, or else the letter and
        // the argument that holds it: never a form the user did not type.
        std::string spelling = argument.size() == 2 ? Quoted(argument)
                                                    : Quoted(argument.substr(at, 1)) + " in " + Quoted(argument);
        const OptionRow* found = nullptr;
        for (const OptionRow& row : table)
            if (row.Letter != 0 && row.Letter == argument[at])
                found = &row;
        if (found == nullptr)
            return Refuse(line, "unknown option " + spelling);
        if (!found->Value.empty())
            return TakeWithValue(*found, spelling, at + 1 < argument.size() ? argument.data() + at + 1 : nullptr,
                                 arguments, line);
        found->Take(line, {});
    }
}

// The paths in the order given: INPUT, OUTPUT, and the first one too many.
struct Paths {
    const char* Named[3] = {};
    int Count = 0;
};

void TakePath(Paths& paths, const char* path)
{
    if (paths.Count < 3)
        paths.Named[paths.Count++] = path;
}

// "-" alone is a path, the standard stream.
bool IsOption(std::string_view argument)
{
    return argument.size() >= 2 && argument[0] == '-';
}

} // namespace

OptionPlaces OptionPlacesAsked()
{
    return std::getenv("POSIXLY_CORRECT") != nullptr ? OptionPlaces::BeforePaths : OptionPlaces::AmongPaths;
}

CommandLine ParseCommandLine(int argc, char** argv, std::span<const OptionRow> table, OptionPlaces places)
{
    CommandLine line;
    Arguments arguments{argc, argv};
    Paths paths;
    bool optionsEnded = false;
    while (arguments.Next < argc && line.Asked != Request::Refuse) {
        const char* argument = argv[arguments.Next++];
        std::string_view text = argument;
        if (optionsEnded || !IsOption(text)) {
            TakePath(paths, argument);
            optionsEnded = optionsEnded || places == OptionPlaces::BeforePaths;
        } else if (text == "--") {
            optionsEnded = true;
        } else if (text[1] == '-') {
            TakeLong(text, table, arguments, line);
        } else {
            TakeShort(text, table, arguments, line);
        }
    }
    // Help and version are answered whatever else the line holds.
    if (line.Asked == Request::Convert && paths.Count > 2)
        Refuse(line, "extra operand " + Quoted(paths.Named[2]));
    if (line.Asked == Request::Refuse)
        return line;
    line.InputPath = PathArgument(paths.Named[0]);
    line.OutputPath = PathArgument(paths.Named[1]);
    return line;
}

} // namespace at2ansi
