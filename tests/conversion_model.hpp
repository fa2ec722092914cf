// A plain model of the conversion, one character at a time, kept apart
// from the converter so that the two can be held against each other.
#pragma once

#include <string>
#include <string_view>

namespace at2ansi::testing {

std::string ModelConvert(std::string_view input);

} // namespace at2ansi::testing
