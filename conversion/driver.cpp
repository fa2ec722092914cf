#include "driver.hpp"

#include "../io/input_stream.hpp"
#include "../io/output_stream.hpp"
#include "bulk_conversion.hpp"
#include "code_recogniser.hpp"
#include "pending_output.hpp"

namespace at2ansi {

namespace {

// A live feed, such as a pipe or a terminal, is shown as it comes: what has
// been converted goes on before a read of more than `reads` characters,
// which may wait for the writer.
void HandOnBeforeWait(InputStream& input, PendingOutput& pending, OutputStream& output, std::size_t reads)
{
    if (InputMayWaitWithin(input, reads)) {
        FlushPending(pending, output);
        FlushOutput(output);
    }
}

} // namespace

void ConvertStream(InputStream& input, OutputStream& output, const Options& options)
{
    PendingOutput pending;
    for (;;) {
        HandOnBeforeWait(input, pending, output, 1);
        if (InputAtEnd(input))
            break;
        if (CanConvertInBulk(input, output)) {
            FlushPending(pending, output);
            ConvertInBulk(input, output, options);
            continue;
        }
        char current = TakeChar(input);
        if (pending.Length > FlushThreshold)
            FlushPending(pending, output);
        if (current == AtSign) {
            HandOnBeforeWait(input, pending, output, LongestCode - 1);
            HandleCode(input, pending);
        } else {
            pending.Append(current);
        }
    }
    FlushPending(pending, output);
}

} // namespace at2ansi
