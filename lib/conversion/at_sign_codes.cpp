#include "at_sign_codes.hpp"

#include "../streams/input_stream.hpp"

namespace at2ansi {

namespace {

// A character that cannot be read counts as a Ctrl-Z in the decisions, and
// never reaches the output.
void ReadCodeChar(InputStream& input, CodeChars& code, std::size_t position)
{
    if (ReadChar(input, code.Chars[position]))
        code.ReadCount = position + 1;
    else
        code.Chars[position] = CtrlZ;
}

} // namespace

CodeChars ReadCodeChars(InputStream& input)
{
    CodeChars code{{AtSign}, 1};
    ReadCodeChar(input, code, 1);
    ReadCodeChar(input, code, 2);
    ReadCodeChar(input, code, 3);
    if (code.Chars[3] != AtSign)
        ReadCodeChar(input, code, 4);
    return code;
}

} // namespace at2ansi
