/*
 * Writes the pending text in one piece, and skips the write when none waits.
 */
#include "pending_output.hpp"

#include "../streams/output_stream.hpp"

namespace at2ansi {

void FlushPending(PendingOutput& pending, OutputStream& output)
{
    if (pending.Length > 0)
        WriteOutput(output, pending.Chars, pending.Length);
    pending.Length = 0;
}

} // namespace at2ansi
