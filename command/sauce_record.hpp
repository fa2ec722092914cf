// What the command does with SAUCE records around the conversion: checks
// the fields given on its command line, and shapes a page from a record.
// The record that --sauce writes is the library's (lib/sauce/output_record.hpp).
#pragma once

#include "command_line.hpp"
#include "../lib/sauce/output_record.hpp"
#include "../lib/sauce/sauce.hpp"
#include "../lib/screen/html_page.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace at2ansi {

// Takes what the command line asks of the records. False, with one line in
// `complaint`, for a value longer than its field or with a character that
// code page 437 lacks, and for --sauce with an output that is no DOS file.
bool TakeSauceRequest(const CommandLine& line, GivenFields& fields, std::string& complaint);

// What a record and the fields given make of a laid-out screen: the width
// where -w gives none, the iCE flag, and a page's title (the file name
// `title` holds where none is given or the one given is blank), author and
// font. `options.Title` is then
// `title`.
void ShapeLayout(const Sauce* record, const GivenFields& given, int width, Options& options, std::string& title,
                 PageCredits& credits);

} // namespace at2ansi
