#include "bulk_conversion.hpp"

#include "../io/input_stream.hpp"
#include "../io/output_stream.hpp"
#include "code_recogniser.hpp"
#include "text_frame.hpp"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

// AT2ANSI_NO_SIMD builds the portable sweep, which hosts without SSE2 or
// NEON take, on any host.
#if !defined(AT2ANSI_NO_SIMD) && defined(__SSE2__)
#define AT2ANSI_SSE2
#include <emmintrin.h>
#elif !defined(AT2ANSI_NO_SIMD) && defined(__ARM_NEON) && defined(__aarch64__)
#define AT2ANSI_NEON
#include <arm_neon.h>
#endif

namespace at2ansi {

namespace {

// The sweep looks at the input a window of 64 characters at a time and
// converts the codes whose at-signs stand in the first 56 of them, so that
// every code it starts lies wholly in the window.
constexpr std::size_t Step = 16;
constexpr std::size_t Window = 64;
constexpr unsigned CodeStarts = 56;
static_assert(CodeStarts + LongestCode <= Window);
static_assert(Window == 64, "a window's stops are the bits of one 64-bit mask");
constexpr std::size_t LongRun = 16 * 1024;

// The shortest code and the commonest, a colour code closed by its third
// character, @ digit digit @; its closing at-sign stands three places on.
constexpr unsigned ColourCodeLength = LongestCode - 1;
constexpr unsigned CloserPlace = ColourCodeLength - 1;

// The texts of the tables take `Width` bytes each, and are copied whole.
// Runs are copied sixteen characters at a time, which may read a step past
// the window, and a code's text may be read from the input as wide as a
// table's; the codes of one window, four characters or more each, write at
// most a text's width for every four characters, and a copy may write a
// width past that.
constexpr std::size_t Lookahead(std::size_t width)
{
    return Window + std::max(Step, width);
}

constexpr std::size_t OutputMargin(std::size_t width)
{
    return Window / ColourCodeLength * width + width + Step;
}

// The terminal's own colours fit sixteen bytes; the VGA colours in 24-bit
// colour take more.
constexpr std::size_t TextWidth(const Options& options)
{
    return options.Vga ? 48 : Step;
}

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

// Each host finds, among the 64 characters of a window, those that are `c`,
// one bit per character (MatchesIn), and tells whether any is `a` or `b`
// (AnyOf), which is quicker.
#if defined(AT2ANSI_SSE2)
__m128i Load16(const char* chars)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars));
}

std::uint64_t MatchesIn(const char* window, char c)
{
    const __m128i wanted = _mm_set1_epi8(c);
    std::uint64_t matches = 0;
    for (unsigned step = 0; step < Window / Step; ++step) {
        auto bits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(Load16(window + step * Step), wanted)));
        matches |= std::uint64_t{bits} << (step * Step);
    }
    return matches;
}

bool AnyOf(const char* window, char a, char b)
{
    const __m128i first = _mm_set1_epi8(a), second = _mm_set1_epi8(b);
    __m128i any = _mm_setzero_si128();
    for (unsigned step = 0; step < Window / Step; ++step) {
        __m128i chars = Load16(window + step * Step);
        any = _mm_or_si128(any, _mm_or_si128(_mm_cmpeq_epi8(chars, first), _mm_cmpeq_epi8(chars, second)));
    }
    return _mm_movemask_epi8(any) != 0;
}
#elif defined(AT2ANSI_NEON)
uint8x16_t Load16(const char* chars)
{
    return vld1q_u8(reinterpret_cast<const std::uint8_t*>(chars));
}

// Each match keeps the one bit of its place among eight; adding neighbours
// in pairs three times over then gathers character i into bit i % 8 of
// byte i / 8.
std::uint64_t MatchesIn(const char* window, char c)
{
    const uint8x16_t wanted = vdupq_n_u8(static_cast<std::uint8_t>(c));
    const uint8x16_t places = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
    uint8x16_t bits[Window / Step];
    for (unsigned step = 0; step < Window / Step; ++step)
        bits[step] = vandq_u8(vceqq_u8(Load16(window + step * Step), wanted), places);
    uint8x16_t sums = vpaddq_u8(vpaddq_u8(bits[0], bits[1]), vpaddq_u8(bits[2], bits[3]));
    return vgetq_lane_u64(vreinterpretq_u64_u8(vpaddq_u8(sums, sums)), 0);
}

bool AnyOf(const char* window, char a, char b)
{
    const uint8x16_t first = vdupq_n_u8(static_cast<std::uint8_t>(a));
    const uint8x16_t second = vdupq_n_u8(static_cast<std::uint8_t>(b));
    uint8x16_t any = vdupq_n_u8(0);
    for (unsigned step = 0; step < Window / Step; ++step) {
        uint8x16_t chars = Load16(window + step * Step);
        any = vorrq_u8(any, vorrq_u8(vceqq_u8(chars, first), vceqq_u8(chars, second)));
    }
    return vmaxvq_u8(any) != 0;
}
#else
// Without vector instructions, eight characters at a time in a 64-bit word,
// character i in byte i.
constexpr std::size_t WordSize = 8;

constexpr std::uint64_t EachByte(unsigned char c)
{
    return 0x0101010101010101u * c;
}

constexpr std::uint64_t Low7Bits = EachByte(0x7F), TopBits = EachByte(0x80);

// 0x80 in each byte of `word` that is `c`, 0 in every other bit. Adding 0x7F
// to the low seven bits sets a byte's top bit unless they are all 0, and no
// carry crosses into the next byte, so no match is ever false.
constexpr std::uint64_t BytesEqual(std::uint64_t word, char c)
{
    std::uint64_t differ = word ^ EachByte(static_cast<unsigned char>(c));
    return ~(((differ & Low7Bits) + Low7Bits) | differ | Low7Bits);
}

// Whether any byte of `word` is `c`, with fewer steps: a borrow may mark a
// byte above a match too, but never a word without one.
constexpr bool HasByte(std::uint64_t word, char c)
{
    std::uint64_t differ = word ^ EachByte(static_cast<unsigned char>(c));
    return ((differ - EachByte(1)) & ~differ & TopBits) != 0;
}

// The top bits of the eight bytes in the low eight bits, byte i's in bit i:
// the multiplier moves each to its place in the top byte, and no two of the
// products meet or carry.
constexpr std::uint64_t GatherTopBits(std::uint64_t bytes)
{
    return (bytes >> 7) * 0x0102040810204080u >> 56;
}
static_assert(GatherTopBits(BytesEqual(0x401A'00C0'0000'4000, AtSign)) == 0b1000'0010);
static_assert(GatherTopBits(BytesEqual(0x401A'C09A'411A'4000, CtrlZ)) == 0b0100'0100);
static_assert(HasByte(0x0000'9A00'0000'1A00, CtrlZ) && !HasByte(0x9A9A'1B19'3A5A'0000, CtrlZ));

constexpr std::uint64_t ReverseBytes(std::uint64_t word)
{
    std::uint64_t reversed = 0;
    for (unsigned i = 0; i < WordSize; ++i, word >>= 8)
        reversed = reversed << 8 | (word & 0xFF);
    return reversed;
}
static_assert(ReverseBytes(0x0102'0304'0506'0708) == 0x0807'0605'0403'0201);

// Character i in byte i, whichever way round the host keeps a word.
std::uint64_t LoadWord(const char* chars)
{
    std::uint64_t word;
    std::memcpy(&word, chars, sizeof word);
    if constexpr (std::endian::native == std::endian::big)
        word = ReverseBytes(word);
    return word;
}

std::uint64_t MatchesIn(const char* window, char c)
{
    std::uint64_t matches = 0;
    for (unsigned word = 0; word < Window / WordSize; ++word)
        matches |= GatherTopBits(BytesEqual(LoadWord(window + word * WordSize), c)) << (word * WordSize);
    return matches;
}

bool AnyOf(const char* window, char a, char b)
{
    bool any = false;
    for (unsigned word = 0; word < Window / WordSize; ++word) {
        std::uint64_t chars = LoadWord(window + word * WordSize);
        any |= HasByte(chars, a) | HasByte(chars, b);
    }
    return any;
}
#endif

// The stops among the 64 characters of a window, one bit per character:
// at-signs, and Ctrl-Z characters, which end the text. As a text reaches
// one Ctrl-Z at most, their places are worked out only in a window that
// holds one.
struct WindowStops {
    std::uint64_t AtSigns;
    std::uint64_t CtrlZs;
};

// The compiler left this out of line; inline, code-dense text converts a
// fifth faster.
[[gnu::always_inline]] inline WindowStops StopsIn(const char* window)
{
    WindowStops stops{MatchesIn(window, AtSign), 0};
    if (AnyOf(window, CtrlZ, CtrlZ)) [[unlikely]]
        stops.CtrlZs = MatchesIn(window, CtrlZ);
    return stops;
}

// Whether a window holds any stop, without telling where.
bool AnyStopIn(const char* window)
{
    return AnyOf(window, AtSign, CtrlZ);
}

// What each code becomes, worked out by the recogniser itself when the
// program is built, so that the sweep converts a code with a few look-ups
// and no branch whose way cannot be foreseen. The recogniser's decisions
// look only at which of five kinds each of the four characters after the
// at-sign is, so one trial per combination of kinds tells them all; colour
// sequences are then found by the values of the two digits. The
// differential test and the fuzzer hold the sweep to a plain model, should
// the recogniser ever look at more.
enum class CharKind : std::uint8_t { Other, Digit, LetterL, LetterS, AtSign, Count };
constexpr unsigned KindCount = static_cast<unsigned>(CharKind::Count);
constexpr char KindExamples[KindCount] = {'x', '0', 'L', 'S', AtSign};

constexpr CharKind KindOf(char c)
{
    if (c == AtSign)
        return CharKind::AtSign;
    if (HexDigitValue(c) >= 0)
        return CharKind::Digit;
    return IsLetter(c, 'L') ? CharKind::LetterL : IsLetter(c, 'S') ? CharKind::LetterS : CharKind::Other;
}

constexpr bool EachExampleStandsForItsKind()
{
    for (unsigned kind = 0; kind < KindCount; ++kind)
        if (KindOf(KindExamples[kind]) != static_cast<CharKind>(kind))
            return false;
    return true;
}
static_assert(EachExampleStandsForItsKind());

// A text of the tables, in `Width` bytes, so that finding one is a single
// look-up and copying one a few moves; its length lies in the last byte.
template <std::size_t Width>
struct PaddedText {
    char Chars[Width - 1];
    std::uint8_t Length;
};
static_assert(sizeof(PaddedText<Step>) == Step);

// Digit values carry this bit for characters that are no digit.
constexpr std::uint16_t NoDigit = 0x100;
constexpr unsigned NotColourSlot = NoDigit | NoDigit << 4;

// How codes are recognised: the same for every option.
struct CodeTables {
    std::uint8_t Kind[256];           // a CharKind
    std::uint16_t DigitValue[256];
    CodeKind Outcomes[8 * 8 * 8 * 8]; // by the kinds of the four characters, three bits each
};

// What codes turn into, for one set of options.
template <std::size_t Width>
struct TextTables {
    PaddedText<Width> Colours[16 * 16]; // by the values of the two digits
    PaddedText<Width> ClearScreen;
    std::uint8_t Lengths[4];            // by CodeKind, of the texts that are not colour sequences
    std::size_t LongestText;            // of all the texts above
    bool NotesColour;                   // whether the text's end depends on a colour being set
};

constexpr unsigned OutcomeSlot(unsigned first, unsigned second, unsigned third, unsigned fourth)
{
    return first << 9 | second << 6 | third << 3 | fourth;
}

constexpr CodeTables BuildCodeTables()
{
    CodeTables tables{};
    for (int c = 0; c < 256; ++c) {
        tables.Kind[c] = static_cast<std::uint8_t>(KindOf(static_cast<char>(c)));
        std::int16_t value = HexDigitValue(static_cast<char>(c));
        tables.DigitValue[c] = value < 0 ? NoDigit : static_cast<std::uint16_t>(value);
    }
    for (unsigned k1 = 0; k1 < KindCount; ++k1)
        for (unsigned k2 = 0; k2 < KindCount; ++k2)
            for (unsigned k3 = 0; k3 < KindCount; ++k3)
                for (unsigned k4 = 0; k4 < KindCount; ++k4) {
                    const char chars[LongestCode] = {AtSign, KindExamples[k1], KindExamples[k2],
                                                     KindExamples[k3], KindExamples[k4]};
                    tables.Outcomes[OutcomeSlot(k1, k2, k3, k4)] = RecogniseCode(chars).Kind;
                }
    return tables;
}

constexpr CodeTables Codes = BuildCodeTables();

template <std::size_t Width>
constexpr PaddedText<Width> SequenceOf(const Recognised& code, const Options& options, std::size_t& longest)
{
    SequenceText text;
    AppendSequence(code, options, text);
    PaddedText<Width> padded{};
    for (std::size_t i = 0; i < text.Length && i < sizeof padded.Chars; ++i)
        padded.Chars[i] = text.Chars[i];
    padded.Length = static_cast<std::uint8_t>(text.Length);
    longest = std::max(longest, text.Length);
    return padded;
}

template <std::size_t Width>
constexpr TextTables<Width> BuildTextTables(const Options& options)
{
    TextTables<Width> tables{};
    tables.LongestText = LongestCode;
    for (CodeKind kind : {CodeKind::FiveCharacters, CodeKind::FourCharacters})
        tables.Lengths[static_cast<unsigned>(kind)] = static_cast<std::uint8_t>(PassedThrough(kind));
    tables.ClearScreen = SequenceOf<Width>({CodeKind::ClearScreen, {}}, options, tables.LongestText);
    tables.Lengths[static_cast<unsigned>(CodeKind::ClearScreen)] = tables.ClearScreen.Length;
    const char digits[] = "0123456789ABCDEF";
    for (int background = 0; background < 16; ++background)
        for (int foreground = 0; foreground < 16; ++foreground) {
            const char chars[LongestCode] = {AtSign, digits[background], digits[foreground], AtSign, 'x'};
            tables.Colours[background << 4 | foreground] =
                SequenceOf<Width>(RecogniseCode(chars), options, tables.LongestText);
        }
    tables.NotesColour = EndsWithReset(options) && !StartsWithColours(options);
    return tables;
}

// One set of texts for each set of options, made when the program is built.
// The VGA colours need wider entries than the terminal's own.
constexpr Options Terminal{}, TerminalUtf8{.Utf8 = true}, Vga{.Vga = true}, VgaUtf8{.Utf8 = true, .Vga = true};
constexpr auto TerminalTexts = BuildTextTables<TextWidth(Terminal)>(Terminal);
constexpr auto TerminalUtf8Texts = BuildTextTables<TextWidth(TerminalUtf8)>(TerminalUtf8);
constexpr auto VgaTexts = BuildTextTables<TextWidth(Vga)>(Vga);
constexpr auto VgaUtf8Texts = BuildTextTables<TextWidth(VgaUtf8)>(VgaUtf8);

// Every text can be copied in one move of its width, and fits the pending
// output after the flush threshold, as the character loop needs.
template <std::size_t Width>
constexpr bool TextsFit(const TextTables<Width>& tables)
{
    return tables.LongestText < Width && FlushThreshold + tables.LongestText <= PendingCapacity;
}
static_assert(TextsFit(TerminalTexts) && TextsFit(TerminalUtf8Texts));
static_assert(TextsFit(VgaTexts) && TextsFit(VgaUtf8Texts));

// The sweep takes a code closed by its third character, with two digits
// before it, for a colour code without asking the outcome table.
constexpr bool ClosedDigitPairsAreColours()
{
    const char digits[] = "0123456789abcdefABCDEF";
    for (char background : std::string_view(digits))
        for (char foreground : std::string_view(digits)) {
            const char chars[LongestCode] = {AtSign, background, foreground, AtSign, 'x'};
            if (RecogniseCode(chars).Kind != CodeKind::Colour)
                return false;
        }
    for (unsigned k4 = 0; k4 < KindCount; ++k4) {
        auto digit = static_cast<unsigned>(CharKind::Digit), atSign = static_cast<unsigned>(CharKind::AtSign);
        if (Codes.Outcomes[OutcomeSlot(digit, digit, atSign, k4)] != CodeKind::Colour)
            return false;
    }
    return true;
}
static_assert(ClosedDigitPairsAreColours());

// The slot in Colours for two digit values, with NoDigit set in it, shifted
// or not, when either character is no digit.
unsigned ColourSlot(unsigned char first, unsigned char second)
{
    return static_cast<unsigned>(Codes.DigitValue[first] << 4 | Codes.DigitValue[second]);
}

template <std::size_t Width>
char* CopyText(char* out, const PaddedText<Width>& text)
{
    std::memcpy(out, text.Chars, Width);
    return out + text.Length;
}

// Writes what the code at `at` becomes; all its characters lie in the
// block. The text is picked from an array by the outcome, not branched to,
// as which one it is cannot be foreseen here, and with a choice of two
// pointers the compiler branches. Each text can be copied a table's width
// at a time: the tables' texts take that much, and pass-through characters
// lie in the block.
template <const auto& Texts>
char* ConvertCode(const char* at, char* out, bool& colourSet)
{
    auto c = reinterpret_cast<const unsigned char*>(at);
    CodeKind kind = Codes.Outcomes[OutcomeSlot(Codes.Kind[c[1]], Codes.Kind[c[2]], Codes.Kind[c[3]],
                                               Codes.Kind[c[4]])];
    // Without two digits the slot is out of range; its entry is then not used.
    const auto& colour = Texts.Colours[ColourSlot(c[1], c[2]) & 255];
    static_assert(static_cast<unsigned>(CodeKind::ClearScreen) == 2 && static_cast<unsigned>(CodeKind::Colour) == 3,
                  "the arrays below are in the order of the kinds");
    const char* const texts[] = {at, at, Texts.ClearScreen.Chars, colour.Chars};
    const std::size_t lengths[] = {Texts.Lengths[0], Texts.Lengths[1], Texts.ClearScreen.Length, colour.Length};
    auto k = static_cast<unsigned>(kind);
    std::memcpy(out, texts[k], sizeof colour);
    if constexpr (Texts.NotesColour)
        colourSet |= kind == CodeKind::Colour;
    return out + lengths[k];
}

// Converts the codes of a window whose at-signs stand in its first
// CodeStarts characters, and the runs between them, up to a Ctrl-Z if there
// is one. Returns how many of the window's characters it used, which with a
// Ctrl-Z is the count before it.
template <const auto& Texts>
unsigned ConvertWindow(const char* window, WindowStops stops, char*& out, bool& reachedCtrlZ, bool& colourSet)
{
    // The stops are taken in order; only the bit arithmetic on the masks
    // lies between one code and the next, so codes overlap in the CPU.
    std::uint64_t left = (stops.AtSigns | stops.CtrlZs) & ((std::uint64_t{1} << CodeStarts) - 1);
    unsigned done = 0;
    while (left != 0) {
        auto at = static_cast<unsigned>(std::countr_zero(left));
        out = CopyRun(out, window + done, at - done);
        if (stops.CtrlZs >> at & 1) {
            reachedCtrlZ = true;
            return at;
        }
        // Every code goes the same way: in text whose windows are not clean,
        // which codes are colour codes cannot be foreseen. A third character
        // that is an at-sign closes the code.
        out = ConvertCode<Texts>(window + at, out, colourSet);
        auto closed = static_cast<unsigned>(stops.AtSigns >> (at + CloserPlace) & 1);
        done = at + LongestCode - closed;
        left &= ~std::uint64_t{0} << done;
    }
    if (done >= CodeStarts)
        return done;
    out = CopyRun(out, window + done, CodeStarts - done);
    return CodeStarts;
}

// Most windows of code-dense text are clean: each of their at-signs opens or
// closes a colour code of four characters, @ digit digit @, and they hold no
// Ctrl-Z. Bit arithmetic on the stops tells them, and converts their codes
// with no test of their own: a window of them is a run, a colour text, a
// run, and so on.

struct CleanWindow {
    std::uint64_t Openers; // the at-signs that open its codes
    unsigned Length;       // the characters it takes: 0 when it is not clean
};

// A code is an opener and its closer three places on, with no at-sign
// between; openers are the at-signs with none three places before. The
// window is clean when the other at-signs are exactly their closers and no
// two openers stand within three places. A code cut by the window's end,
// its opener in the last three places, ends the window before it. Whether
// the two characters of each code are digits is told by converting it.
constexpr CleanWindow FindCleanCodes(WindowStops stops)
{
    constexpr unsigned firstCut = Window - CloserPlace;
    std::uint64_t openers = stops.AtSigns & ~(stops.AtSigns << CloserPlace);
    // With no opener cut, the bit past the cut ones gives the whole window.
    std::uint64_t cut = openers >> firstCut | std::uint64_t{1} << CloserPlace;
    auto length = firstCut + static_cast<unsigned>(std::countr_zero(cut));
    std::uint64_t kept = ~std::uint64_t{0} >> (Window - length);
    openers &= kept;
    bool paired = (openers | openers << CloserPlace) == (stops.AtSigns & kept);
    bool apart = (openers & (openers << 1 | openers << 2)) == 0;
    if (stops.CtrlZs != 0 || !paired || !apart)
        return {0, 0};
    return {openers, length};
}

// The stops of a text of at most one window, for the checks below.
constexpr WindowStops StopsOf(std::string_view text)
{
    WindowStops stops{0, 0};
    for (std::size_t i = 0; i < text.size(); ++i) {
        stops.AtSigns |= std::uint64_t{text[i] == AtSign} << i;
        stops.CtrlZs |= std::uint64_t{text[i] == CtrlZ} << i;
    }
    return stops;
}

constexpr unsigned CleanLength(std::string_view text)
{
    return FindCleanCodes(StopsOf(text)).Length;
}

// The same with the text at the window's end and plain text before it.
constexpr unsigned CleanLengthEndingIn(std::string_view text)
{
    WindowStops stops = StopsOf(text);
    auto shift = static_cast<unsigned>(Window - text.size());
    return FindCleanCodes({stops.AtSigns << shift, stops.CtrlZs << shift}).Length;
}
static_assert(CleanLength("@1F@ text @07@@8a@ more") == Window && CleanLength("@ZZ@") == Window);
static_assert(CleanLength("@1F@ a@b") == 0 && CleanLength("@1Fx@") == 0 && CleanLength("@CLS@") == 0);
static_assert(CleanLength("@1F@@") == 0 && CleanLength("@1@@2@") == 0 && CleanLength("@1F@\x1a") == 0);
static_assert(CleanLengthEndingIn("@1F@") == Window && CleanLengthEndingIn("@1F@@1F") == Window - 3);
static_assert(CleanLengthEndingIn("@1F@@") == Window - 1 && CleanLengthEndingIn("@1F@x") == Window);
static_assert(CleanLengthEndingIn("@1F@@1F@x") == Window && CleanLengthEndingIn("@@1F") == 0);

// Converts a clean window, as far as its Length. False, with nothing
// converted, when a code lacks its two digits: the usual way then takes
// the window, writing over what this wrote.
template <const auto& Texts>
bool ConvertCleanWindow(const char* window, CleanWindow clean, char*& out, bool& colourSet)
{
    char* to = out;
    unsigned done = 0, slots = 0;
    for (std::uint64_t left = clean.Openers; left != 0; left &= left - 1) {
        auto at = static_cast<unsigned>(std::countr_zero(left));
        to = CopyRun(to, window + done, at - done);
        auto c = reinterpret_cast<const unsigned char*>(window + at);
        unsigned slot = ColourSlot(c[1], c[2]);
        slots |= slot;
        to = CopyText(to, Texts.Colours[slot & 255]);
        done = at + ColourCodeLength;
    }
    to = CopyRun(to, window + done, clean.Length - done);
    if ((slots & NotColourSlot) != 0)
        return false;
    out = to;
    // A window may hold no code at all, its one at-sign cut by its end.
    if constexpr (Texts.NotesColour)
        colourSet |= clean.Openers != 0;
    return true;
}

// Where a sweep through one stretch of the output's room stopped.
struct Sweep {
    const char* Next;     // the first character not converted
    std::size_t Written;  // into the room
    std::string_view Run; // plain text that goes on by itself, after what was written
    bool ReachedCtrlZ;
};

// Converts windows from `next` while they lie before `last` and the room
// has space for what one window may write.
template <const auto& Texts>
Sweep SweepRoom(const char* next, const char* last, std::span<char> room, bool& colourSet)
{
    constexpr std::size_t margin = OutputMargin(sizeof Texts.ClearScreen);
    char* out = room.data();
    char* const roomEnd = room.data() + room.size();
    char* const outLimit = roomEnd - margin; // the room holds at least the margin
    bool reachedCtrlZ = false;
    while (next <= last && !reachedCtrlZ && out <= outLimit) {
        WindowStops stops = StopsIn(next);
        if ((stops.AtSigns | stops.CtrlZs) != 0) {
            CleanWindow clean = FindCleanCodes(stops);
            if (clean.Length != 0 && ConvertCleanWindow<Texts>(next, clean, out, colourSet))
                next += clean.Length;
            else
                next += ConvertWindow<Texts>(next, stops, out, reachedCtrlZ, colourSet);
            continue;
        }
        // Plain text is looked through a window at a time while it holds no
        // stop, then copied, or handed on uncopied when it is long.
        const char* run = next;
        next += Window;
        while (next <= last && !AnyStopIn(next))
            next += Window;
        auto length = static_cast<std::size_t>(next - run);
        if (length >= LongRun || length > static_cast<std::size_t>(roomEnd - out))
            return {next, static_cast<std::size_t>(out - room.data()), {run, length}, false};
        std::memcpy(out, run, length);
        out += length;
    }
    return {next, static_cast<std::size_t>(out - room.data()), {}, reachedCtrlZ};
}

template <const auto& Texts>
void ConvertWith(InputStream& input, OutputStream& output, bool& colourSet)
{
    constexpr std::size_t width = sizeof Texts.ClearScreen;
    std::string_view unread = UnreadInput(input);
    assert(unread.size() >= Lookahead(width));
    const char* next = unread.data();
    const char* const last = next + unread.size() - Lookahead(width); // up to here a window and its reads lie in the block
    while (next <= last) {
        std::span<char> room = ReserveOutput(output, OutputMargin(width));
        if (room.empty())
            break; // a write has failed: nothing more may be written
        Sweep sweep = SweepRoom<Texts>(next, last, room, colourSet);
        CommitOutput(output, sweep.Written);
        next = sweep.Next;
        if (!sweep.Run.empty())
            WriteOutput(output, sweep.Run.data(), sweep.Run.size());
        if (sweep.ReachedCtrlZ)
            break;
    }
    ConsumeInput(input, static_cast<std::size_t>(next - unread.data()));
}

} // namespace

bool CanConvertInBulk(const InputStream& input, const OutputStream& output, const Options& options)
{
    std::size_t width = TextWidth(options);
    return UnreadInput(input).size() >= Lookahead(width) && OutputBlockSize(output) >= 2 * OutputMargin(width);
}

void ConvertInBulk(InputStream& input, OutputStream& output, const Options& options, bool& colourSet)
{
    if (options.Vga)
        options.Utf8 ? ConvertWith<VgaUtf8Texts>(input, output, colourSet)
                     : ConvertWith<VgaTexts>(input, output, colourSet);
    else
        options.Utf8 ? ConvertWith<TerminalUtf8Texts>(input, output, colourSet)
                     : ConvertWith<TerminalTexts>(input, output, colourSet);
}

} // namespace at2ansi
