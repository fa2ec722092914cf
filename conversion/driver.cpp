#include "driver.hpp"

#include "../io/input_stream.hpp"
#include "code_recogniser.hpp"
#include "pending_output.hpp"
#include "plain_run.hpp"

namespace at2ansi {

void ConvertStream(InputStream& input, OutputStream& output)
{
    PendingOutput pending;
    while (!InputAtEnd(input)) {
        char current = TakeChar(input);
        if (pending.Length > FlushThreshold)
            FlushPending(pending, output);
        if (current == '@') {
            HandleCode(input, pending);
        } else {
            CopyPlainRun(input, pending, output);
        }
    }
    FlushPending(pending, output);
}

} // namespace at2ansi
