#include "driver.hpp"

#include "../io/input_stream.hpp"
#include "bulk_conversion.hpp"
#include "code_recogniser.hpp"
#include "pending_output.hpp"

namespace at2ansi {

void ConvertStream(InputStream& input, OutputStream& output, const Options& options)
{
    PendingOutput pending;
    while (!InputAtEnd(input)) {
        if (CanConvertInBulk(input, output)) {
            FlushPending(pending, output);
            ConvertInBulk(input, output, options);
            continue;
        }
        char current = TakeChar(input);
        if (pending.Length > FlushThreshold)
            FlushPending(pending, output);
        if (current == AtSign)
            HandleCode(input, pending);
        else
            pending.Append(current);
    }
    FlushPending(pending, output);
}

} // namespace at2ansi
