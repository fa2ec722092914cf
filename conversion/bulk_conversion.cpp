#include "bulk_conversion.hpp"

#include "../io/input_stream.hpp"
#include "../io/output_stream.hpp"
#include "code_recogniser.hpp"
#include "colour_sequence.hpp"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace at2ansi {

namespace {

// Every step reads sixteen characters ahead and writes at most 64.
constexpr std::ptrdiff_t Step = 16;
constexpr std::size_t OutputMargin = 4 * Step;

void Copy16(char* to, const char* from)
{
    std::memcpy(to, from, Step);
}

// Which of the sixteen characters at `chars` stop a run: at-signs and Ctrl-Z.
unsigned StopMask(const char* chars)
{
#if defined(__SSE2__)
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars));
    __m128i stops = _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('@')),
                                 _mm_cmpeq_epi8(block, _mm_set1_epi8(CtrlZ)));
    return static_cast<unsigned>(_mm_movemask_epi8(stops));
#else
    unsigned mask = 0;
    for (int i = 0; i < Step; ++i)
        mask |= static_cast<unsigned>(chars[i] == '@' || chars[i] == CtrlZ) << i;
    return mask;
#endif
}

bool StopsWithin64(const char* chars)
{
    return (StopMask(chars) | StopMask(chars + Step) | StopMask(chars + 2 * Step) | StopMask(chars + 3 * Step)) != 0;
}

} // namespace

bool CanConvertInBulk(const InputStream& input, const OutputStream& output)
{
    return input.End - input.Next > Step && output.BlockCapacity >= 2 * OutputMargin;
}

// Flattened, so that the recogniser runs in line rather than as a call per code.
[[gnu::flatten]] void ConvertInBulk(InputStream& input, OutputStream& output)
{
    if (output.Latch->Set)
        return; // the flush just before it failed: nothing more may be written
    const char* next = input.Next;
    const char* last = input.End - Step; // from here on, sixteen characters lie in the block
    char* out = output.Block + output.Length;
    char* const outLimit = output.Block + output.BlockCapacity - OutputMargin;
    while (next <= last) {
        if (out > outLimit) {
            output.Length = static_cast<std::size_t>(out - output.Block);
            if (!DrainOutput(output))
                break;
            out = output.Block + output.Length;
        }
        // Sixteen characters are copied whatever they are; only those before
        // the first stop count.
        unsigned stops = StopMask(next);
        Copy16(out, next);
        if (stops == 0) {
            next += Step;
            out += Step;
            // Plain text goes on four steps at a time while it holds no stop.
            while (next + 3 * Step <= last && out <= outLimit && !StopsWithin64(next)) {
                std::memcpy(out, next, 4 * Step);
                next += 4 * Step;
                out += 4 * Step;
            }
            continue;
        }
        int run = __builtin_ctz(stops);
        next += run;
        out += run;
        if (next > last || *next == CtrlZ)
            break;
        // An at-sign with all four characters after it in the block. Each of
        // the texts that a code turns into can be copied sixteen at a time:
        // the colour and clear-screen sequences take sixteen bytes each, and
        // pass-through characters lie in the block.
        CodeText text = RecogniseCode(next, 5);
        Copy16(out, text.Text);
        out += text.Length;
        next += 5 - (next[3] == '@'); // a third character that is an at-sign closes the code
    }
    input.Next = next;
    output.Length = static_cast<std::size_t>(out - output.Block);
}

} // namespace at2ansi
