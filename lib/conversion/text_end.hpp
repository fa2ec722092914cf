// Where a text ends: at the end of its bytes, at a failure, or at a Ctrl-Z.
// A text that comes in pieces also pauses before an at-sign whose code may
// run on into the next piece.
#pragma once

#include "../streams/input_stream.hpp"
#include "format.hpp"

namespace at2ansi {

// The end test of the main loop. Consumes nothing.
inline bool TextAtEnd(InputStream& input)
{
    if (InputAtEnd(input))
        return true;
    std::string_view rest = UnreadInput(input);
    if (rest.front() == AtSign && InputGoesOn(input))
        return CodeMayRunOn(rest.data(), rest.data() + rest.size());
    return rest.front() == CtrlZ;
}

} // namespace at2ansi
