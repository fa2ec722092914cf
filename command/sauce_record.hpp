// What the command asks of SAUCE records around the conversion: the fields
// given on its command line, checked before anything is opened. The record
// that --sauce writes, and the screen that --html and -w shape from the
// input's, are the library's (Options::AppendSauce, Options::SauceScreen).
#pragma once

#include "command_line.hpp"

#include <string>

namespace at2ansi {

// Checks what the command line asks of the records. False, with one line in
// `complaint`, for --sauce with an output that is no DOS file, and for a
// --title, --author or --group value longer than its field or with a
// character that code page 437 lacks.
bool CheckSauceRequest(const CommandLine& line, std::string& complaint);

} // namespace at2ansi
