// The fast path of the main loop: the character just read and the ordinary
// characters after it (neither an at-sign nor a Ctrl-Z) are found in bulk
// and handed on in one piece instead of one by one.
#pragma once

#include "pending_output.hpp"

namespace at2ansi {

struct InputStream;

// Copies the run that begins with the character just read, as far as the
// input's current block goes. A run that fits joins the pending output; a
// longer one follows it straight to the output, so the order never changes.
// Leaves the next character, if any, for the main loop.
void CopyPlainRun(InputStream& input, PendingOutput& pending, OutputStream& output);

} // namespace at2ansi
