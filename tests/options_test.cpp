// The option table: the parser reads it, with values in every form, and the
// README's option table and the manual's OPTIONS list name what it holds.
#include "command/command_line.hpp"
#include "command/options.hpp"

#include "command_runner.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace at2ansi::testing {
namespace {

// A table with an option that takes a value, such as a width: digits only.
std::string TakenWidth;

// The `-w` row takes a value because its third field, "N", is not empty; the `-u` row leaves it
// empty. A handler that returns false makes the parser refuse the value, and the row's last field,
// "digits only", is then the reason printed after the colon.
constexpr OptionRow TableWithValues[] = {
    {'u', "utf8", "", "", "",
     [](CommandLine& line, std::string_view) {
         line.Options.Utf8 = true;
         return true;
     }},
    {'w', "width", "N", "", "",
     [](CommandLine&, std::string_view value) {
         // Stored before the check, so a refused value is left here too.
         TakenWidth = value;
         // The empty test is needed: find_first_not_of gives npos for an empty string, so without
         // it `--width=` would pass as all digits.
         return !value.empty() && value.find_first_not_of("0123456789") == value.npos;
     },
     nullptr, "digits only"},
};

struct Parsed {
    std::string Refusal, Width;
    bool Utf8 = false;
    std::string Input, Output; // "(standard)" for none
};

// Runs the parser as main would, on a program name, the arguments and a closing null pointer.
// `args` is taken by value because argv needs writable characters that stay in place until the
// parser is done.
Parsed Parse(std::vector<std::string> args, OptionPlaces places = OptionPlaces::AmongPaths)
{
    args.insert(args.begin(), "at2ansi");
    // The pointers are taken after the program name is inserted, since the insertion moves the
    // strings.
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    // The width is kept in a global, so a case without `-w` would otherwise report the width of
    // the case before it.
    TakenWidth.clear();
    CommandLine line = ParseCommandLine(static_cast<int>(args.size()), argv.data(), TableWithValues, places);
    auto path = [](const char* given) { return given ? given : "(standard)"; };
    // The paths are copied into strings here, because the argument buffers end with this call. A
    // null path stands for the standard stream.
    return {line.Refusal, TakenWidth, line.Options.Utf8, path(line.InputPath), path(line.OutputPath)};
}

TEST(OptionParser, TakesOptionsAmongThePathsOrBeforeThemOnly)
{
    struct Case {
        std::vector<std::string> Args;
        std::string Input, Output;
        bool Utf8;
        OptionPlaces Places = OptionPlaces::AmongPaths;
    };
    const OptionPlaces before = OptionPlaces::BeforePaths;
    // `--` ends the options and is dropped, so in `in.txt -- -u` the last argument is the output
    // path and Utf8 stays false. With BeforePaths the first path ends them as well: in `in.txt --`
    // the `--` comes too late to be a marker and is itself the output path. An empty path means
    // the standard stream, as `-` does.
    const Case cases[] = {
        {{"in.txt", "out.ans", "-u"}, "in.txt", "out.ans", true},
        {{"in.txt", "-u", "out.ans"}, "in.txt", "out.ans", true},
        {{"in.txt", "-w", "80", "out.ans"}, "in.txt", "out.ans", false},
        {{"-", "-u"}, "(standard)", "(standard)", true},
        {{"", "out.ans", "-u"}, "(standard)", "out.ans", true},
        {{"in.txt", "--", "-u"}, "in.txt", "-u", false},
        {{"--", "-u", "--"}, "-u", "--", false},
        {{"-u", "in.txt", "-u"}, "in.txt", "-u", true, before},
        {{"in.txt", "--"}, "in.txt", "--", false, before},
        {{"-u", "--", "-u"}, "-u", "(standard)", true, before},
    };
    for (const Case& c : cases) {
        Parsed parsed = Parse(c.Args, c.Places);
        // The messages read Args[1], so a case added here needs at least two arguments.
        EXPECT_EQ(parsed.Refusal, "") << c.Args[0] << " " << c.Args[1];
        EXPECT_EQ(parsed.Input, c.Input) << c.Args[0] << " " << c.Args[1];
        EXPECT_EQ(parsed.Output, c.Output) << c.Args[0] << " " << c.Args[1];
        EXPECT_EQ(parsed.Utf8, c.Utf8) << c.Args[0] << " " << c.Args[1];
    }
}

TEST(OptionParser, RefusesAThirdPath)
{
    struct Case {
        std::vector<std::string> Args;
        std::string Refusal;
        OptionPlaces Places = OptionPlaces::AmongPaths;
    };
    // `-` counts as a path like any other, and so does `-u` once `--` or, with BeforePaths, a
    // first path has ended the options. Of several extra operands the first is named, but an
    // unknown option after them is reported in their place: `a b c -x` gives '-x', not 'c'.
    const Case cases[] = {
        {{"a", "b", "c"}, "extra operand 'c'"},
        {{"a", "b", "c", "d"}, "extra operand 'c'"},
        {{"a", "-u", "b", "-", "-u"}, "extra operand '-'"},
        {{"a", "b", "--", "-u"}, "extra operand '-u'"},
        {{"a", "b", "\x1b[2J"}, "extra operand '\\x1b[2J'"},
        {{"a", "b", "-u"}, "extra operand '-u'", OptionPlaces::BeforePaths},
        // The first refusal on the line is the one given.
        {{"a", "b", "c", "-x"}, "unknown option '-x'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.Args, c.Places).Refusal, c.Refusal) << c.Args.back();
}

TEST(OptionParser, TakesAValueInEachForm)
{
    struct Case {
        std::vector<std::string> Args;
        std::string Width;
        bool Utf8;
    };
    // In a group of letters, the one that takes a value claims the rest of the argument, or the
    // next argument if nothing is left: `-uw80` is `-u` with width 80, and so is `-uw 80`.
    const Case cases[] = {
        {{"-w", "80", "in.txt"}, "80", false},
        {{"-w80", "in.txt"}, "80", false},
        {{"-uw80", "in.txt"}, "80", true},
        {{"-uw", "80", "in.txt"}, "80", true},
        {{"--width=80", "in.txt"}, "80", false},
        {{"--width", "80", "in.txt"}, "80", false},
        {{"--width", "80", "--utf8", "--", "in.txt"}, "80", true},
    };
    for (const Case& c : cases) {
        Parsed parsed = Parse(c.Args);
        EXPECT_EQ(parsed.Refusal, "") << c.Args[0];
        EXPECT_EQ(parsed.Width, c.Width) << c.Args[0];
        EXPECT_EQ(parsed.Utf8, c.Utf8) << c.Args[0];
        EXPECT_EQ(parsed.Input, "in.txt") << c.Args[0];
    }
}

TEST(OptionParser, NamesTheUsersOwnSpellingWhenItRefuses)
{
    struct Case {
        std::vector<std::string> Args;
        std::string Refusal;
    };
    // The argument after `--width` is its value even if it starts with a dash, so `-u` is refused
    // as a number and not read as an option. `-wide` gives `w` the value "ide". Long names must
    // match in full: `--wid` is no short form of `--width`.
    const Case cases[] = {
        {{"--width"}, "option '--width' needs a value"},
        {{"-w"}, "option '-w' needs a value"},
        {{"-uw"}, "option 'w' in '-uw' needs a value"},
        {{"--width="}, "invalid value '' for option '--width': digits only"},
        {{"--width", "-u"}, "invalid value '-u' for option '--width': digits only"},
        {{"-wide"}, "invalid value 'ide' for option 'w' in '-wide': digits only"},
        {{"-w", "\x1b[2J"}, "invalid value '\\x1b[2J' for option '-w': digits only"},
        {{"--utf8=yes"}, "option '--utf8' takes no value, in '--utf8=yes'"},
        {{"--wid=80"}, "unknown option '--wid=80'"},
        {{"--u"}, "unknown option '--u'"},
        {{"-u-w80"}, "unknown option '-' in '-u-w80'"},
        {{"--=80"}, "unknown option '--=80'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.Args).Refusal, c.Refusal) << c.Args[0];
}

// Every form that names an option in `text`, -u or --utf8: a dash or two
// after a space or a mark, and the letters, digits and dashes that follow.
std::set<std::string> OptionNames(std::string_view text)
{
    // The cast keeps isalnum defined for bytes above 127, which a plain char may hold as negative
    // numbers.
    auto isName = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; };
    std::set<std::string> names;
    for (std::size_t at = 0; (at = text.find('-', at)) != text.npos;) {
        std::size_t end = at;
        while (end < text.size() && isName(text[end]))
            ++end;
        std::string_view name = text.substr(at, end - at);
        // A dash inside a word, as in "at-signs", follows a name character and so starts no
        // option.
        bool starts = at == 0 || !isName(text[at - 1]);
        // The first character that is no dash is at 1 in `-u` and at 2 in `--utf8`. Three dashes
        // give 3, and a bare `--` gives npos, so neither is taken.
        if (starts && name.find_first_not_of('-') <= 2 && name.find_first_not_of('-') != name.npos)
            names.insert(std::string(name));
        at = end;
    }
    return names;
}

std::set<std::string> TableNames()
{
    std::set<std::string> names;
    for (const OptionRow& row : CommandOptions()) {
        // A row whose letter is 0 has a long name only.
        if (row.Letter != 0)
            names.insert(std::string{'-', row.Letter});
        names.insert("--" + std::string(row.Name));
    }
    return names;
}

// The first cell of each row of the README's option table.
TEST(OptionTable, IsTheReadmesOptionTable)
{
    std::istringstream readme(ReadFile(AT2ANSI_SOURCE_DIR "/README.md"));
    std::set<std::string> names;
    // For "| `-u` | text" the second bar is at 7, so six characters from position 1 are searched.
    // Options named in later cells are not counted.
    for (std::string line; std::getline(readme, line);)
        if (line.starts_with("| `-"))
            names.merge(OptionNames(line.substr(1, line.find('|', 1) - 1)));
    EXPECT_EQ(names, TableNames());
}

// A line of the manual with its escaped dashes as dashes.
std::string Unescaped(std::string line)
{
    // Erasing the backslash leaves its dash, so each pass removes one escape and the search ends.
    for (std::size_t at; (at = line.find("\\-")) != line.npos;)
        line.erase(at, 1);
    return line;
}

// The tags of the manual's OPTIONS section: the line after each .TP.
TEST(OptionTable, IsTheManualsOptionList)
{
    std::istringstream manual(ReadFile(AT2ANSI_SOURCE_DIR "/docs/at2ansi.1"));
    std::set<std::string> names;
    bool inOptions = false, tag = false;
    for (std::string line; std::getline(manual, line);) {
        if (line.starts_with(".SH"))
            inOptions = line == ".SH OPTIONS";
        if (inOptions && tag)
            names.merge(OptionNames(Unescaped(line)));
        // Set after the line is used, so that it speaks of the line before when the next one is
        // read.
        tag = line == ".TP";
    }
    EXPECT_EQ(names, TableNames());
}

} // namespace
} // namespace at2ansi::testing
