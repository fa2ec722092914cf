/*
 * Moves a run of ordinary characters, up to the next at-sign, Ctrl-Z or block end, in one step:
 * short runs join `pending`, longer ones are written directly.
 */
#include "plain_run.hpp"

#include "../io/input_stream.hpp"
#include "../io/output_stream.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace at2ansi {

namespace {

bool IsOrdinary(char c)
{
    return c != '@' && c != CtrlZ;
}

// How many ordinary characters [from, end) starts with.
std::size_t OrdinaryLength(const char* from, const char* end)
{
    const char* p = from;
#if defined(__SSE2__)
    const __m128i atSign = _mm_set1_epi8('@');
    const __m128i ctrlZ = _mm_set1_epi8(CtrlZ);
    for (; end - p >= 16; p += 16) {
        __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i stops = _mm_or_si128(_mm_cmpeq_epi8(chars, atSign), _mm_cmpeq_epi8(chars, ctrlZ));
        // The lowest set bit is the first stop: an at-sign at index 5 of the second sixteen gives
        // 16 + 5 = 21.
        if (int mask = _mm_movemask_epi8(stops))
            return static_cast<std::size_t>(p - from) + static_cast<unsigned>(__builtin_ctz(mask));
    }
#endif
    while (p < end && IsOrdinary(*p))
        ++p;
    return static_cast<std::size_t>(p - from);
}

} // namespace

void CopyPlainRun(InputStream& input, PendingOutput& pending, OutputStream& output)
{
    const char* run = input.Next - 1; // the character just read
    std::size_t length = 1 + OrdinaryLength(input.Next, input.End);
    if (pending.Length + length <= FlushThreshold + 1) {
        // The padded copy reads sixteen characters whatever `length` is, so the block must hold
        // that many from `run`.
        if (length <= 16 && input.End - run >= 16)
            pending.AppendPadded<16>(run, length);
        else
            pending.Append(run, length);
    } else {
        // Earlier text has to go out first, or the run would overtake it.
        FlushPending(pending, output);
        WriteOutput(output, run, length);
    }
    input.Next = run + length;
}

} // namespace at2ansi
