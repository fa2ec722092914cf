// Text the user gave, a file name or an option, as a message shows it: on a
// terminal nothing in it can move the cursor, retitle the window or break
// the line.
#pragma once

#include <string>
#include <string_view>

namespace at2ansi {

// Valid UTF-8 stays as it is, spaces and accents included, but for the
// controls: C0 (\n, \t, \r, \x1b ...), DEL (\x7f) and C1 (U+0080 to
// U+009F, \xc2\x9b) are written as escapes, and so is each byte that is not
// part of a valid UTF-8 character (\xff, a raw \x9b).
std::string VisibleText(std::string_view text);

} // namespace at2ansi
