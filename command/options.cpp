/*
 * Holds the command's option table and the code that reads it back as text. Each row carries a
 * function that records its option in a `CommandLine`, and most carry a second one that judges,
 * from the other settings recorded there, whether the option has any effect. Those judgements
 * depend on options that may come later on the command line, so `IdleOptions` belongs after the
 * whole line has been taken. `OptionHelp` walks the same kind of table twice, first to find the
 * column for the descriptions and then to write them wrapped.
 */
#include "options.hpp"

#include "command_line.hpp"

#include <at2ansi/at2ansi.h>

#include <algorithm>

namespace at2ansi {

namespace {

// The first of --help and --version is the one answered.
bool Ask(CommandLine& line, Request request)
{
    // `Request::Convert` doubles as "nothing asked yet", so with `--help --version` the second
    // call finds `Request::Help` and leaves it.
    if (line.Asked == Request::Convert)
        line.Asked = request;
    // A repeated request is ignored, not refused: false would mean a value that cannot be taken.
    return true;
}

// A width of 1 to WidestScreen columns, in decimal digits alone.
bool TakeWidth(CommandLine& line, std::string_view value)
{
    // The limit's own digit count bounds the input, which keeps the sum below from overflowing
    // however long the argument is. Leading zeros count towards it.
    constexpr std::size_t mostDigits = std::string_view(AT2ANSI_STRINGIFY(AT2ANSI_WIDEST_SCREEN)).size();
    if (value.empty() || value.size() > mostDigits || value.find_first_not_of("0123456789") != value.npos)
        return false;
    unsigned width = 0;
    for (char digit : value)
        width = width * 10 + static_cast<unsigned>(digit - '0');
    // The length check still lets through numbers above the limit with as many digits. Zero is
    // refused because a `Width` of 0 means that no width was given.
    if (width < 1 || width > WidestScreen)
        return false;
    // Stored only once every check has passed, so a refused value leaves the earlier width as it
    // was.
    line.Options.Width = width;
    return true;
}

// What an option that shapes the converted text does nothing for, once
// `given`: --info, which converts nothing, and else `why`, `when` it holds.
std::string_view Idle(bool given, const CommandLine& line, bool when = false, std::string_view why = {})
{
    // An empty result means that there is nothing to report.
    if (!given)
        return {};
    // Tested ahead of `when`, so with --info that is the reason given even where `why` would hold
    // too.
    if (line.Record.Show)
        return "with --info";
    return when ? why : std::string_view();
}

// A page and an image are in UTF-8 and in the VGA colours whatever is asked.
std::string_view IdleWithScreenForm(bool given, const CommandLine& line)
{
    // With both --html and --svg given, the reason names --html.
    return Idle(given, line, line.Options.Html || line.Options.Svg, line.Options.Html ? "with --html" : "with --svg");
}

// The fields of a record, a page or an image: none is made without --sauce, --html or --svg.
std::string_view IdleField(const std::optional<std::string_view>& field, const CommandLine& line)
{
    // Presence is what counts, not content: a title given as an empty string is still reported
    // when nothing would carry it.
    return Idle(field.has_value(), line, !line.Record.Write && !line.Options.Html && !line.Options.Svg,
                "without --sauce, --html or --svg");
}

// Row order is the order of the help and of the idle messages. The lambdas capture nothing, which
// lets them be stored as plain function pointers; whatever they need must come through
// `CommandLine`. Rows that end after `Take` have a null `Idle` and are never reported as idle.
const OptionRow Rows[] = {
    {'u', "utf8", "",
     "for UTF-8 terminals: the PC's own characters (bytes above 127, code page 437) in UTF-8, the cursor "
     "home after a clear, and a reset at the end",
     "at2ansi -u screen.txt",
     [](CommandLine& line, std::string_view) {
         line.Options.Utf8 = true;
         return true;
     },
     [](const CommandLine& line) { return IdleWithScreenForm(line.Options.Utf8, line); }},
    {0, "vga", "", "the PC's own colours in 24-bit colour on any terminal theme, starting in light grey on black",
     "at2ansi -u --vga screen.txt",
     [](CommandLine& line, std::string_view) {
         line.Options.Vga = true;
         return true;
     },
     [](const CommandLine& line) {
         const Options& options = line.Options;
         // --reverse is looked at first, so it is the reason named even when --html or --svg is
         // given as well.
         return options.Reverse ? Idle(options.Vga, line, true, "with --reverse") : IdleWithScreenForm(options.Vga, line);
     }},
    {0, "html", "",
     "a web page of the screen as a PC showed it: self-contained HTML in UTF-8, real text in the VGA colours, "
     "80 columns unless -w says otherwise",
     "at2ansi --html screen.txt screen.html",
     [](CommandLine& line, std::string_view) {
         line.Options.Html = true;
         return true;
     },
     [](const CommandLine& line) { return Idle(line.Options.Html, line, line.Options.Reverse, "with --reverse"); }},
    {0, "svg", "",
     "an SVG image of the screen as --html lays it out, for places that show images but not pages: real text in "
     "the VGA colours on the cells' grid, 8 by 16 units a cell",
     "at2ansi --svg screen.txt screen.svg",
     [](CommandLine& line, std::string_view) {
         line.Options.Svg = true;
         return true;
     },
     [](const CommandLine& line) { return Idle(line.Options.Svg, line, line.Options.Reverse, "with --reverse"); }},
    {'w', "width", "N",
     "the screen as a PC showed it, written row by row: each row with its colours and a line break, no cursor "
     "movement, so that it shows the same in a terminal, a pager and a file. N is the width of the screen that "
     "the text was made for (1 to " AT2ANSI_STRINGIFY(AT2ANSI_WIDEST_SCREEN) " columns, 80 for PC screens), "
     "not the terminal's",
     "at2ansi -w 80 -u screen.txt | less -R",
     [](CommandLine& line, std::string_view value) { return TakeWidth(line, value); },
     [](const CommandLine& line) { return Idle(line.Options.Width != 0, line); },
     at2ansi_error_message(AT2ANSI_BAD_WIDTH)},
    {'r', "reverse", "",
     "the other way: ANSI text as today's editors save it (code page 437, SGR colours, cursor moves) played on "
     "the screen, as wide as -w or its SAUCE record says, else 80 columns, and written back as at-sign codes "
     "that show the same screen on the board; with -u the input is UTF-8",
     "at2ansi --reverse menu.ans menu.txt",
     [](CommandLine& line, std::string_view) {
         line.Options.Reverse = true;
         return true;
     },
     [](const CommandLine& line) { return Idle(line.Options.Reverse, line); }},
    {0, "ice", "",
     "blinking text shown on a bright background instead, for --html, --svg, -w and --vga; with --sauce, the record's "
     "iCE flag",
     "at2ansi --ice --html screen.txt screen.html",
     [](CommandLine& line, std::string_view) {
         line.Options.Ice = true;
         return true;
     },
     [](const CommandLine& line) {
         const Options& options = line.Options;
         // One use is enough to keep --ice from being idle, and writing a record is one, since the
         // record has a flag for it.
         bool idle = !LaysOut(options) && !options.Vga && !line.Record.Write;
         return Idle(options.Ice, line, idle, "without --html, --svg, -w, --vga or --sauce");
     }},
    {'q', "quiet", "", "no clear and no title on the terminal", "at2ansi -q screen.txt screen.ans",
     [](CommandLine& line, std::string_view) {
         line.Quiet = true;
         return true;
     }},
    {0, "info", "", "print the input's SAUCE record as JSON, convert nothing", "at2ansi --info art.ans",
     [](CommandLine& line, std::string_view) {
         line.Record.Show = true;
         return true;
     }},
    {0, "sauce", "", "end the output with a Ctrl-Z and a SAUCE record: the input's own, or a new one",
     "at2ansi -q --sauce art.txt art.ans",
     [](CommandLine& line, std::string_view) {
         line.Record.Write = true;
         return true;
     },
     [](const CommandLine& line) { return Idle(line.Record.Write, line); }},
    {0, "title", "T",
     "the title of the SAUCE record that --sauce writes and of the --html page or --svg image, 35 characters at "
     "most",
     "",
     [](CommandLine& line, std::string_view value) {
         line.Record.Title = value;
         return true;
     },
     [](const CommandLine& line) { return IdleField(line.Record.Title, line); }},
    {0, "author", "A", "its author, 20 characters at most", "",
     [](CommandLine& line, std::string_view value) {
         line.Record.Author = value;
         return true;
     },
     [](const CommandLine& line) { return IdleField(line.Record.Author, line); }},
    {0, "group", "G", "its group, 20 characters at most", "",
     [](CommandLine& line, std::string_view value) {
         line.Record.Group = value;
         return true;
     },
     [](const CommandLine& line) { return IdleField(line.Record.Group, line); }},
    {'h', "help", "", "this help", "", [](CommandLine& line, std::string_view) { return Ask(line, Request::Help); }},
    {0, "version", "", "the version", "",
     [](CommandLine& line, std::string_view) { return Ask(line, Request::Version); }},
};

// One column short of 80, so that a full line does not touch the terminal's edge.
constexpr std::size_t HelpWidth = 79;

// "-u, --utf8", "    --vga", "-w, --width=N".
std::string Spellings(const OptionRow& row)
{
    // Three blanks take the place of "-u,", which lines up the long names of rows with and without
    // a letter.
    std::string spelt = row.Letter ? std::string{'-', row.Letter, ','} : std::string("   ");
    spelt.append(" --").append(row.Name);
    if (!row.Value.empty())
        spelt.append("=").append(row.Value);
    return spelt;
}

// Appends `words` as lines that start at column `indent`, the first of them
// after what the line holds already.
void AppendWrapped(std::string& help, std::string_view words, std::size_t indent)
{
    // Text with no newline yet also works: `npos` wraps around in the unsigned arithmetic and the
    // column comes out as the whole length.
    std::size_t column = help.size() - help.rfind('\n') - 1;
    while (!words.empty()) {
        std::size_t end = words.size();
        // `indent` must stay below `HelpWidth`, or this subtraction wraps and nothing is broken
        // into lines.
        if (end > HelpWidth - indent) {
            // The search includes the position just past the room: with an indent of 18 there are
            // 61 columns, and a space at index 61 leaves a line of exactly 61 characters.
            std::size_t space = words.rfind(' ', HelpWidth - indent);
            if (space == std::string_view::npos || space == 0)
                space = words.find(' '); // a word longer than the line has one of its own
            // An overlong last word has no space after it, so `npos` is cut down to the remaining
            // length.
            end = std::min(space, words.size());
        }
        // Pads only what is missing up to `indent`; a line already past that column gets no
        // padding.
        help.append(indent - std::min(indent, column), ' ').append(words.substr(0, end)).push_back('\n');
        // Drops the space at the break along with the words; the last line has none, hence the
        // `min`.
        words.remove_prefix(std::min(words.size(), end + 1));
        // Later lines start after a newline and so get the full indent.
        column = 0;
    }
}

} // namespace

std::span<const OptionRow> CommandOptions()
{
    // The span refers to the static table, so callers may keep it.
    return Rows;
}

std::vector<std::string> IdleOptions(const CommandLine& line, std::span<const OptionRow> table)
{
    std::vector<std::string> lines;
    for (const OptionRow& row : table) {
        // A row without an `Idle` function is treated like one that has no reason to report.
        std::string_view why = row.Idle ? row.Idle(line) : std::string_view();
        if (why.empty())
            continue;
        // The letter wins where there is one: -w beside --info gives "-w does nothing with
        // --info".
        std::string name = row.Letter ? std::string{'-', row.Letter} : "--" + std::string(row.Name);
        lines.push_back(name + " does nothing " + std::string(why));
    }
    return lines;
}

std::string OptionHelp(std::span<const OptionRow> table)
{
    // The extra 4 are the two blanks before the spellings and at least two after. In the command's
    // own table "    --author=A" is the longest at 14, so descriptions start at column 18, and
    // "-u, --utf8", ending at column 12, is padded by 6.
    std::size_t indent = 0;
    for (const OptionRow& row : table)
        indent = std::max(indent, Spellings(row).size() + 4);
    std::string help;
    for (const OptionRow& row : table) {
        help.append("  ").append(Spellings(row));
        AppendWrapped(help, row.Help, indent);
        // Examples are set two columns deeper and never wrapped, so that a command stays on one
        // line.
        if (!row.Example.empty())
            help.append(indent + 2, ' ').append(row.Example).push_back('\n');
    }
    // The bare `--` has no row in the table, so its entry is written by hand in the same layout.
    help.append("  --");
    AppendWrapped(help, "the end of the options", indent);
    help.append(indent + 2, ' ').append("at2ansi -- -screen.txt\n");
    return help;
}

} // namespace at2ansi
