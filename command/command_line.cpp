#include "command_line.hpp"

#include "visible_text.hpp"

#include <string_view>

namespace at2ansi {

namespace {

// The arguments, and the next one still to be taken.
struct Arguments {
    int Count;
    char** Values;
    int Next = 1;
};

const char* PathArgument(std::string_view argument)
{
    return argument.empty() || argument == "-" ? nullptr : argument.data();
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
    if (!row.Take(line, attached))
        Refuse(line, "invalid value " + Quoted(attached) + " for option " + spelling);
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

} // namespace

CommandLine ParseCommandLine(int argc, char** argv, std::span<const OptionRow> table)
{
    CommandLine line;
    Arguments arguments{argc, argv};
    while (arguments.Next < argc && line.Asked != Request::Refuse) {
        std::string_view argument = argv[arguments.Next];
        if (argument.size() < 2 || argument[0] != '-')
            break;
        ++arguments.Next;
        if (argument == "--")
            break;
        if (argument[1] == '-')
            TakeLong(argument, table, arguments, line);
        else
            TakeShort(argument, table, arguments, line);
    }
    if (line.Asked == Request::Refuse)
        return line;
    if (arguments.Next < argc)
        line.InputPath = PathArgument(argv[arguments.Next]);
    if (arguments.Next + 1 < argc)
        line.OutputPath = PathArgument(argv[arguments.Next + 1]);
    return line;
}

} // namespace at2ansi
