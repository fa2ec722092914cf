#include "bulk_conversion.hpp"

#include "../io/input_stream.hpp"
#include "../io/output_stream.hpp"
#include "code_recogniser.hpp"
#include "colour_sequence.hpp"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace at2ansi {

namespace {

// The sweep looks at the input a window of 64 characters at a time and
// converts the codes whose at-signs stand in the first 56 of them, so that
// every code it starts lies wholly in the window.
constexpr std::ptrdiff_t Step = 16;
constexpr std::ptrdiff_t Window = 64;
constexpr unsigned CodeStarts = 56;
// Runs are copied sixteen characters at a time, which may read a step past
// the window; what one window writes is at most four times what it reads.
constexpr std::ptrdiff_t Lookahead = Window + Step;
constexpr std::size_t OutputMargin = 4 * Window + 2 * Step;
constexpr std::size_t LongRun = 16 * 1024;

void Copy16(char* to, const char* from)
{
    std::memcpy(to, from, Step);
}

// Copies a run of `length` characters sixteen at a time; the output and the
// input both have room for the step past its end.
char* CopyRun(char* out, const char* from, unsigned length)
{
    Copy16(out, from);
    for (unsigned done = Step; done < length; done += Step)
        Copy16(out + done, from + done);
    return out + length;
}

// The stops among the 64 characters of a window, one bit per character:
// at-signs, and Ctrl-Z characters, which end the text.
struct WindowStops {
    std::uint64_t AtSigns;
    std::uint64_t CtrlZs;
};

#if defined(__SSE2__)
__m128i Load16(const char* chars)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars));
}

std::uint64_t Mask16(__m128i matches, int step)
{
    return std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(matches))} << (step * Step);
}

WindowStops StopsIn(const char* window)
{
    const __m128i atSign = _mm_set1_epi8('@'), ctrlZ = _mm_set1_epi8(CtrlZ);
    WindowStops stops{0, 0};
    for (int step = 0; step < Window / Step; ++step) {
        __m128i chars = Load16(window + step * Step);
        stops.AtSigns |= Mask16(_mm_cmpeq_epi8(chars, atSign), step);
        stops.CtrlZs |= Mask16(_mm_cmpeq_epi8(chars, ctrlZ), step);
    }
    return stops;
}

// Whether a window holds any stop, without telling where.
bool AnyStopIn(const char* window)
{
    const __m128i atSign = _mm_set1_epi8('@'), ctrlZ = _mm_set1_epi8(CtrlZ);
    __m128i any = _mm_setzero_si128();
    for (int step = 0; step < Window / Step; ++step) {
        __m128i chars = Load16(window + step * Step);
        any = _mm_or_si128(any, _mm_or_si128(_mm_cmpeq_epi8(chars, atSign), _mm_cmpeq_epi8(chars, ctrlZ)));
    }
    return _mm_movemask_epi8(any) != 0;
}
#else
WindowStops StopsIn(const char* window)
{
    WindowStops stops{0, 0};
    for (int i = 0; i < Window; ++i) {
        stops.AtSigns |= std::uint64_t{window[i] == '@'} << i;
        stops.CtrlZs |= std::uint64_t{window[i] == CtrlZ} << i;
    }
    return stops;
}

bool AnyStopIn(const char* window)
{
    WindowStops stops = StopsIn(window);
    return (stops.AtSigns | stops.CtrlZs) != 0;
}
#endif

// What each code becomes, worked out once by the recogniser itself, so that
// the sweep converts a code with a few look-ups and no branch whose way
// cannot be foreseen. The recogniser's decisions look only at which of five
// kinds each of the four characters after the at-sign is, so one trial per
// combination of kinds tells them all; colour sequences are then found by
// the values of the two digits. The differential test and the fuzzer hold
// the sweep to a plain model, should the recogniser ever look at more.
enum CharKind : std::uint8_t { Other, Digit, LetterL, LetterS, AtSign, KindCount };
enum Outcome : std::uint8_t { FiveCharacters, FourCharacters, ClearScreen, Colour };

// Digit values carry this bit for characters that are no digit.
constexpr std::uint16_t NoDigit = 0x100;

struct CodeTables {
    std::uint8_t Kind[256];
    std::uint16_t DigitValue[256];
    std::uint8_t Outcomes[8 * 8 * 8 * 8]; // by the kinds of the four characters, three bits each
    ColourSequence Colours[16 * 16];      // by the values of the two digits
    std::uint8_t OutcomeLengths[Colour];  // of the texts that are not colour sequences
    const char* ClearScreenText;
};

// The slot in Colours for two digit values, with NoDigit set in it, shifted
// or not, when either character is no digit.
unsigned ColourSlot(const CodeTables& tables, unsigned char first, unsigned char second)
{
    return static_cast<unsigned>(tables.DigitValue[first] << 4 | tables.DigitValue[second]);
}

constexpr unsigned NotColourSlot = NoDigit | NoDigit << 4;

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
        std::int16_t value = HexDigitValue(static_cast<char>(c));
        tables.DigitValue[c] = value < 0 ? NoDigit : static_cast<std::uint16_t>(value);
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
    const char code[5] = {'@', 'x', 'y', 'z', 'w'};
    tables.OutcomeLengths[FiveCharacters] = static_cast<std::uint8_t>(PassThroughSequence(code, 5, 5).Length);
    tables.OutcomeLengths[FourCharacters] = static_cast<std::uint8_t>(PassThroughSequence(code, 4, 5).Length);
    tables.OutcomeLengths[ClearScreen] = static_cast<std::uint8_t>(ClearScreenSequence().Length);
    tables.ClearScreenText = ClearScreenSequence().Text;
    const char* digits = "0123456789ABCDEF";
    for (int background = 0; background < 16; ++background)
        for (int foreground = 0; foreground < 16; ++foreground) {
            const char chars[5] = {'@', digits[background], digits[foreground], '@', 'x'};
            CodeText text = RecogniseCode(chars, 5);
            ColourSequence& entry = tables.Colours[background << 4 | foreground];
            std::copy_n(text.Text, text.Length, entry.Chars);
            entry.Length = static_cast<std::uint8_t>(text.Length);
        }
    // The sweep takes a code closed by its third character, with two digits
    // before it, for a colour code without asking the outcome table.
    for (unsigned k4 = 0; k4 < KindCount; ++k4)
        assert(tables.Outcomes[OutcomeSlot(Digit, Digit, AtSign, k4)] == Colour);
    return tables;
}

char* CopyColour(char* out, const ColourSequence& colour)
{
    std::memcpy(out, colour.Chars, ColourSequenceWidth);
    return out + colour.Length;
}

// Writes what the code at `at` becomes, given its colour slot; all its
// characters lie in the block. The text is picked by the outcome rather than
// branched to, as at this point which one it is cannot be foreseen. Each text
// can be copied sixteen at a time: the colour and clear-screen sequences take
// sixteen bytes each, and pass-through characters lie in the block.
char* ConvertCode(const char* at, unsigned slot, char* out, const CodeTables& tables)
{
    auto c = reinterpret_cast<const unsigned char*>(at);
    unsigned outcome = tables.Outcomes[OutcomeSlot(tables.Kind[c[1]], tables.Kind[c[2]],
                                                   tables.Kind[c[3]], tables.Kind[c[4]])];
    // Without two digits the slot is out of range; its entry is then not used.
    const ColourSequence& colour = tables.Colours[slot & 255];
    const char* text = outcome == Colour ? colour.Chars : outcome == ClearScreen ? tables.ClearScreenText : at;
    std::size_t length = outcome == Colour ? colour.Length : tables.OutcomeLengths[outcome];
    Copy16(out, text);
    return out + length;
}

// Converts the codes of a window whose at-signs stand in its first
// CodeStarts characters, and the runs between them, up to a Ctrl-Z if there
// is one. Returns how many of the window's characters it used, which with a
// Ctrl-Z is the count before it.
unsigned ConvertWindow(const char* window, WindowStops stops, char*& out, bool& reachedCtrlZ, const CodeTables& tables)
{
    // The stops are taken in order; only the bit arithmetic on the masks
    // lies between one code and the next, so codes overlap in the CPU.
    std::uint64_t left = (stops.AtSigns | stops.CtrlZs) & ((std::uint64_t{1} << CodeStarts) - 1);
    unsigned done = 0;
    while (left != 0) {
        auto at = static_cast<unsigned>(__builtin_ctzll(left));
        out = CopyRun(out, window + done, at - done);
        if (stops.CtrlZs >> at & 1) {
            reachedCtrlZ = true;
            return at;
        }
        // A third character that is an at-sign closes the code; a code so
        // closed whose two characters are digits is a colour code.
        auto closed = static_cast<unsigned>(stops.AtSigns >> (at + 3) & 1);
        auto c = reinterpret_cast<const unsigned char*>(window + at);
        unsigned slot = ColourSlot(tables, c[1], c[2]);
        if (closed && (slot & NotColourSlot) == 0)
            out = CopyColour(out, tables.Colours[slot]);
        else
            out = ConvertCode(window + at, slot, out, tables);
        done = at + 5 - closed;
        left &= ~std::uint64_t{0} << done;
    }
    if (done >= CodeStarts)
        return done;
    out = CopyRun(out, window + done, CodeStarts - done);
    return CodeStarts;
}

} // namespace

bool CanConvertInBulk(const InputStream& input, const OutputStream& output)
{
    return input.End - input.Next >= Lookahead && output.BlockCapacity >= 2 * OutputMargin;
}

void ConvertInBulk(InputStream& input, OutputStream& output)
{
    if (output.Latch->Set)
        return; // the flush just before it failed: nothing more may be written
    static const CodeTables tables = BuildCodeTables();
    const char* next = input.Next;
    const char* const last = input.End - Lookahead; // up to here a window and a step lie in the block
    char* out = output.Block + output.Length;
    char* const outLimit = output.Block + output.BlockCapacity - OutputMargin;
    bool reachedCtrlZ = false;
    while (next <= last && !reachedCtrlZ) {
        if (out > outLimit) {
            output.Length = static_cast<std::size_t>(out - output.Block);
            if (!DrainOutput(output))
                break;
            out = output.Block + output.Length;
        }
        WindowStops stops = StopsIn(next);
        if ((stops.AtSigns | stops.CtrlZs) != 0) {
            next += ConvertWindow(next, stops, out, reachedCtrlZ, tables);
            continue;
        }
        // Plain text is looked through a window at a time while it holds no
        // stop, then copied, or handed on uncopied when it is long.
        const char* run = next;
        next += Window;
        while (next <= last && !AnyStopIn(next))
            next += Window;
        auto length = static_cast<std::size_t>(next - run);
        if (out + length <= outLimit + OutputMargin && length < LongRun) {
            std::memcpy(out, run, length);
            out += length;
            continue;
        }
        output.Length = static_cast<std::size_t>(out - output.Block);
        WriteOutput(output, run, length);
        if (output.Latch->Set)
            break;
        out = output.Block + output.Length;
    }
    input.Next = next;
    output.Length = static_cast<std::size_t>(out - output.Block);
}

} // namespace at2ansi
