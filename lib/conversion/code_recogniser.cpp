#include "code_recogniser.hpp"

#include "../streams/input_stream.hpp"

#include <algorithm>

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

CodeKind HandleCode(InputStream& input, PendingOutput& pending, const Options& options)
{
    CodeChars code = ReadCodeChars(input);
    Recognised recognised = RecogniseCode(code.Chars);
    if (recognised.Kind == CodeKind::FiveCharacters || recognised.Kind == CodeKind::FourCharacters)
        PassThroughSequence(code, PassedThrough(recognised.Kind), pending);
    else
        AppendSequence(recognised, options, pending);
    return recognised.Kind;
}

void PassThroughSequence(const CodeChars& code, std::size_t count, PendingOutput& pending)
{
    pending.Append(code.Chars, std::min(count, code.ReadCount));
}

} // namespace at2ansi
