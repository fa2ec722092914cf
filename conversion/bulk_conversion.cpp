#include "bulk_conversion.hpp"

#include "../io/input_stream.hpp"
#include "../io/output_stream.hpp"
#include "code_recogniser.hpp"
#include "colour_sequence.hpp"

#include <cassert>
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
constexpr std::size_t LongRun = 16 * 1024;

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

// What each code becomes, worked out once by the recogniser itself, so that
// the sweep converts a code with a few look-ups and no branch whose way
// cannot be foreseen. The recogniser's decisions look only at which of five
// kinds each of the four characters after the at-sign is, so one trial per
// combination of kinds tells them all; colour sequences are then found by
// the values of the two digits. The differential test and the fuzzer hold
// the sweep to a plain model, should the recogniser ever look at more.
enum CharKind : std::uint8_t { Other, Digit, LetterL, LetterS, AtSign, KindCount };
enum Outcome : std::uint8_t { FiveCharacters, FourCharacters, ClearScreen, Colour };

struct CodeTables {
    std::uint8_t Kind[256];
    std::uint8_t DigitValue[256];
    std::uint8_t Outcomes[8 * 8 * 8 * 8]; // by the kinds of the four characters, three bits each
    CodeText Colours[16 * 16];            // by the values of the two digits
};

unsigned OutcomeSlot(unsigned first, unsigned second, unsigned third, unsigned fourth)
{
    return first << 9 | second << 6 | third << 3 | fourth;
}

CharKind KindOf(char c)
{
    if (c == '@')
        return AtSign;
    if (HexDigitValue(c) >= 0)
        return Digit;
    return IsLetter(c, 'L') ? LetterL : IsLetter(c, 'S') ? LetterS : Other;
}

Outcome OutcomeOf(const char (&chars)[5])
{
    CodeText text = RecogniseCode(chars, 5);
    if (text.Text == chars)
        return text.Length == 5 ? FiveCharacters : FourCharacters;
    return text.Text == ClearScreenSequence().Text ? ClearScreen : Colour;
}

CodeTables BuildCodeTables()
{
    CodeTables tables{};
    for (int c = 0; c < 256; ++c) {
        tables.Kind[c] = KindOf(static_cast<char>(c));
        tables.DigitValue[c] = static_cast<std::uint8_t>(HexDigitValue(static_cast<char>(c)) & 15);
    }
    const char examples[KindCount] = {'x', '0', 'L', 'S', '@'};
    for (unsigned kind = 0; kind < KindCount; ++kind)
        assert(KindOf(examples[kind]) == kind);
    for (unsigned k1 = 0; k1 < KindCount; ++k1)
        for (unsigned k2 = 0; k2 < KindCount; ++k2)
            for (unsigned k3 = 0; k3 < KindCount; ++k3)
                for (unsigned k4 = 0; k4 < KindCount; ++k4) {
                    const char chars[5] = {'@', examples[k1], examples[k2], examples[k3], examples[k4]};
                    tables.Outcomes[OutcomeSlot(k1, k2, k3, k4)] = OutcomeOf(chars);
                }
    const char* digits = "0123456789ABCDEF";
    for (int background = 0; background < 16; ++background)
        for (int foreground = 0; foreground < 16; ++foreground) {
            const char chars[5] = {'@', digits[background], digits[foreground], '@', 'x'};
            tables.Colours[background << 4 | foreground] = RecogniseCode(chars, 5);
        }
    return tables;
}

} // namespace

bool CanConvertInBulk(const InputStream& input, const OutputStream& output)
{
    return input.End - input.Next > Step && output.BlockCapacity >= 2 * OutputMargin;
}

void ConvertInBulk(InputStream& input, OutputStream& output)
{
    if (output.Latch->Set)
        return; // the flush just before it failed: nothing more may be written
    static const CodeTables tables = BuildCodeTables();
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
        unsigned stops = StopMask(next);
        if (stops == 0) {
            // Plain text is looked through four steps at a time while it holds
            // no stop, then copied, or handed on uncopied when it is long.
            const char* run = next;
            next += Step;
            while (next + 3 * Step <= last && !StopsWithin64(next))
                next += 4 * Step;
            auto length = static_cast<std::size_t>(next - run);
            if (out + length <= outLimit + OutputMargin && length < LongRun) {
                std::memcpy(out, run, length);
                out += length;
            } else {
                output.Length = static_cast<std::size_t>(out - output.Block);
                WriteOutput(output, run, length);
                if (output.Latch->Set)
                    break;
                out = output.Block + output.Length;
            }
            continue;
        }
        // Sixteen characters are copied whatever they are; only those before
        // the first stop count.
        Copy16(out, next);
        int run = __builtin_ctz(stops);
        next += run;
        out += run;
        if (next > last || *next == CtrlZ)
            break;
        // An at-sign with all four characters after it in the block. Each of
        // the texts that a code turns into can be copied sixteen at a time:
        // the colour and clear-screen sequences take sixteen bytes each, and
        // pass-through characters lie in the block.
        auto c = reinterpret_cast<const unsigned char*>(next);
        unsigned outcome = tables.Outcomes[OutcomeSlot(tables.Kind[c[1]], tables.Kind[c[2]],
                                                       tables.Kind[c[3]], tables.Kind[c[4]])];
        if (outcome == Colour) {
            const CodeText& colour = tables.Colours[tables.DigitValue[c[1]] << 4 | tables.DigitValue[c[2]]];
            Copy16(out, colour.Text);
            out += colour.Length;
        } else {
            const CodeText texts[] = {PassThroughSequence(next, 5, 5), PassThroughSequence(next, 4, 5),
                                      ClearScreenSequence()};
            Copy16(out, texts[outcome].Text);
            out += texts[outcome].Length;
        }
        next += 5 - (next[3] == '@'); // a third character that is an at-sign closes the code
    }
    input.Next = next;
    output.Length = static_cast<std::size_t>(out - output.Block);
}

} // namespace at2ansi
