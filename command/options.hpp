// The command's options, one row each: the command line is parsed from this
// table and --help lists it, so that an option is one row and its handling.
#pragma once

#include <span>
#include <string>
#include <string_view>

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
};

std::span<const OptionRow> CommandOptions();

// The lines of --help that list `table`: each option's forms and what it
// does, wrapped to fit a terminal of 80 columns.
std::string OptionHelp(std::span<const OptionRow> table);

} // namespace at2ansi
