// at2ansi: turns at-sign colour and clear-screen codes into ANSI (ECMA-48)
// text. Every other byte passes through unchanged; a Ctrl-Z ends the input.
#pragma once

#include <string>
#include <string_view>

namespace at2ansi {

// Converts a whole text in memory.
std::string Convert(std::string_view text);

} // namespace at2ansi
