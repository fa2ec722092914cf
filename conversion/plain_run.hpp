// The fast path of the main loop: a run of ordinary characters (neither an
// at-sign nor a Ctrl-Z) is copied in pieces rather than one by one, with the
// same flushes, in the same places, as the character loop would make.
#pragma once

#include "pending_output.hpp"

namespace at2ansi {

struct InputStream;

// Copies the ordinary characters that follow in the input's current block.
// Stops at an at-sign, a Ctrl-Z, the end of the block or a latched failure,
// leaving the next character for the main loop.
void CopyPlainRun(InputStream& input, PendingOutput& pending, OutputStream& output);

} // namespace at2ansi
