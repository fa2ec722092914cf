#include "bulk_conversion.hpp"

#include "../streams/input_stream.hpp"
#include "../streams/output_stream.hpp"
#include "code_recogniser.hpp"
#include "code_tables.hpp"
#include "window_stops.hpp"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace at2ansi {

namespace {

// The sweep looks at the input a window of 64 characters at a time and
// converts the codes whose at-signs stand in the first 56 of them, so that
// every code it starts lies wholly in the window.
constexpr std::size_t Step = 16;
constexpr unsigned CodeStarts = 56;
static_assert(CodeStarts + LongestCode <= Window);
constexpr std::size_t LongRun = 16 * 1024;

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

// The sweep takes a code closed by its third character, with two digits
// before it, for a colour code without asking the outcome table.
constexpr bool ClosedDigitPairsAreColours()
{
    bool allColours = true;
    ForEachColourCode([&](const char (&chars)[LongestCode], int, int) {
        allColours &= DecodeCode(chars).Kind == CodeKind::Colour;
    });
    if (!allColours)
        return false;
    for (unsigned k4 = 0; k4 < KindCount; ++k4) {
        auto digit = static_cast<unsigned>(CharKind::Digit), atSign = static_cast<unsigned>(CharKind::AtSign);
        if (Codes.Outcomes[OutcomeSlot(digit, digit, atSign, k4)] != CodeKind::Colour)
            return false;
    }
    return true;
}
static_assert(ClosedDigitPairsAreColours());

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

// The characters after the last window of a block, too few for a window,
// join a plain run that reaches them when none is a stop: plain text then
// goes on in one write a block, not two.
const char* PastPlainTail(const char* tail, const char* end)
{
    bool stop = std::any_of(tail, end, [](char c) { return c == AtSign || c == CtrlZ; });
    return stop ? tail : end;
}

// Converts windows from `next` while they lie before `last` and the room
// has space for what one window may write; `end` is the end of the block.
template <const auto& Texts>
Sweep SweepRoom(const char* next, const char* last, const char* end, std::span<char> room, bool& colourSet)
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
        if (next > last)
            next = PastPlainTail(next, end);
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
    const char* const end = next + unread.size();
    const char* const last = end - Lookahead(width); // up to here a window and its reads lie in the block
    while (next <= last) {
        std::span<char> room = ReserveOutput(output, OutputMargin(width));
        if (room.empty())
            break; // a write has failed: nothing more may be written
        Sweep sweep = SweepRoom<Texts>(next, last, end, room, colourSet);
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
    if (options.Vga && options.Ice)
        options.Utf8 ? ConvertWith<VgaIceUtf8Texts>(input, output, colourSet)
                     : ConvertWith<VgaIceTexts>(input, output, colourSet);
    else if (options.Vga)
        options.Utf8 ? ConvertWith<VgaUtf8Texts>(input, output, colourSet)
                     : ConvertWith<VgaTexts>(input, output, colourSet);
    else
        options.Utf8 ? ConvertWith<TerminalUtf8Texts>(input, output, colourSet)
                     : ConvertWith<TerminalTexts>(input, output, colourSet);
}

} // namespace at2ansi
