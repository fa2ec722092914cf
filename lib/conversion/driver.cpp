#include "driver.hpp"

#include "../streams/input_stream.hpp"
#include "../streams/output_stream.hpp"
#include "bulk_conversion.hpp"
#include "code_recogniser.hpp"
#include "pending_output.hpp"
#include "text_end.hpp"
#include "text_frame.hpp"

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

void StartText(PendingOutput& pending, const Options& options, TextState& text)
{
    AppendTextStart(options, pending);
    text.Started = true;
    text.ColourSet = StartsWithColours(options);
}

} // namespace

void ConvertStream(InputStream& input, OutputStream& output, const Options& options, TextState& text)
{
    PendingOutput pending;
    for (;;) {
        HandOnBeforeWait(input, pending, output, 1);
        if (TextAtEnd(input))
            break;
        if (!text.Started)
            StartText(pending, options, text);
        if (CanConvertInBulk(input, output, options)) {
            FlushPending(pending, output);
            ConvertInBulk(input, output, options, text.ColourSet);
            continue;
        }
        char current = TakeChar(input);
        if (pending.Length > FlushThreshold)
            FlushPending(pending, output);
        if (current == AtSign) {
            HandOnBeforeWait(input, pending, output, MostHeldBack);
            if (HandleCode(input, pending, options) == CodeKind::Colour)
                text.ColourSet = true;
        } else {
            pending.Append(current);
        }
    }
    FlushPending(pending, output);
}

void EndText(OutputStream& output, const Options& options, const TextState& text)
{
    PendingOutput pending;
    AppendTextEnd(options, text.ColourSet, pending);
    FlushPending(pending, output);
}

} // namespace at2ansi
