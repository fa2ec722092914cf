// A plain model of the conversion, one character at a time, kept apart
// from the converter so that the two can be held against each other.
#pragma once

#include <at2ansi/at2ansi.hpp>

#include <string>
#include <string_view>

namespace at2ansi::testing {

// The text converted as `options` ask; bytes above 127 are read as code page
// 437 by the system's iconv under -u.
std::string ModelConvert(std::string_view input, const Options& options = {});

} // namespace at2ansi::testing
