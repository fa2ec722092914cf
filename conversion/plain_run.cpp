#include "plain_run.hpp"

#include "../io/input_stream.hpp"

#include <algorithm>
#include <cstring>

namespace at2ansi {

namespace {

// Where the run of ordinary characters that starts at `from` ends.
const char* PlainRunEnd(const char* from, const char* end)
{
    const void* at = std::memchr(from, '@', static_cast<std::size_t>(end - from));
    const char* stop = at ? static_cast<const char*>(at) : end;
    const void* ctrlZ = std::memchr(from, CtrlZ, static_cast<std::size_t>(stop - from));
    return ctrlZ ? static_cast<const char*>(ctrlZ) : stop;
}

} // namespace

void CopyPlainRun(InputStream& input, PendingOutput& pending, OutputStream& output)
{
    const char* stop = PlainRunEnd(input.Next, input.End);
    while (input.Next < stop && !input.Latch->Set) {
        if (pending.Length > FlushThreshold)
            FlushPending(pending, output);
        // The character loop would flush again once the text passes the
        // threshold, and would stop after one character if the flush failed.
        std::size_t room = FlushThreshold + 1 - pending.Length;
        std::size_t count = input.Latch->Set ? 1 : std::min<std::size_t>(room, stop - input.Next);
        pending.Append(input.Next, count);
        input.Next += count;
    }
}

} // namespace at2ansi
