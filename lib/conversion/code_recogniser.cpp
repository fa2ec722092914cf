/*
 * Decodes the characters after an at-sign, then appends either those characters or the sequence
 * they stand for.
 */
#include "code_recogniser.hpp"

#include <algorithm>

namespace at2ansi {

CodeKind HandleCode(InputStream& input, PendingOutput& pending, const Options& options)
{
    CodeChars code = ReadCodeChars(input);
    DecodedCode decoded = DecodeCode(code.Chars);
    // Both pass-through kinds must be caught here, as AppendSequence takes any kind but
    // ClearScreen for a colour.
    if (decoded.Kind == CodeKind::FiveCharacters || decoded.Kind == CodeKind::FourCharacters)
        PassThroughSequence(code, PassedThrough(decoded.Kind), pending);
    else
        AppendSequence(decoded, options, pending);
    return decoded.Kind;
}

void PassThroughSequence(const CodeChars& code, std::size_t count, PendingOutput& pending)
{
    pending.Append(code.Chars, std::min(count, code.ReadCount));
}

} // namespace at2ansi
