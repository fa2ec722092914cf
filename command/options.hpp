// The command's options, one row each: the command line is parsed from this
// table and --help lists it, so that an option is one row and its handling.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace at2ansi {

struct CommandLine;

struct OptionRow {
    char Letter;              // the short form, as in -u; 0 for none
    std::string_view Name;    // the long form without its dashes, as in --utf8
    std::string_view Value;   // what --help calls its value, as in --width=N; empty for none
    std::string_view Help;    // what it does, in words that --help wraps
    std::string_view Example; // a command that uses it, or empty
    // Takes the option, with its value when it has one; false for a value
    // that it cannot take.
    bool (*Take)(CommandLine& line, std::string_view value);
    // Why the option, if given, does nothing on this command line, in the
    // words that follow "does nothing"; empty when it does something or was
    // not given. Null for an option that needs no such word.
    std::string_view (*Idle)(const CommandLine& line) = nullptr;
    // What a value must be, said when one is refused; empty for none.
    std::string_view Accepts = {};
};

std::span<const OptionRow> CommandOptions();

// A line for each option of `table` that was given and does nothing on
// this command line, naming it as `--help` lists it first: "--ice does
// nothing without --html, -w, --vga or --sauce".
std::vector<std::string> IdleOptions(const CommandLine& line, std::span<const OptionRow> table = CommandOptions());

// The lines of --help that list `table`: each option's forms and what it
// does, wrapped to fit a terminal of 80 columns.
std::string OptionHelp(std::span<const OptionRow> table);

} // namespace at2ansi
