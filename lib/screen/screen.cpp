#include "screen.hpp"

#include "../conversion/colours.hpp"
#include "../conversion/window_stops.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstring>
#include <span>

namespace at2ansi {

namespace {

// Reverse video swaps the dark forms of the two colours; the brightness
// stays with the text and the blink with the cell, as the bits of the PC's
// attribute byte do.
void UpdateCurrent(Screen& screen)
{
    const Pen& pen = screen.Colours;
    int foreground = pen.Foreground | (pen.Bold ? BrightOffset : 0);
    int shown = pen.Reverse ? DarkFormOf(pen.Background) | (foreground & BrightOffset) : foreground;
    screen.Current.Foreground = static_cast<std::uint8_t>(shown);
    screen.Current.Background = static_cast<std::uint8_t>(DarkFormOf(pen.Reverse ? foreground : pen.Background));
    screen.Current.Blink = pen.Blink || IsBright(pen.Background);
}

// The widest row of blanks, copied whole: a fill stores a cell at a time.
constexpr std::array<Cell, WidestScreen> BlankCells = [] {
    std::array<Cell, WidestScreen> cells;
    cells.fill(BlankCell);
    return cells;
}();

// Writes the blank rows that scrolled above the window, now that a row that
// holds anything follows them.
void WriteBlankRowsAbove(Screen& screen)
{
    for (; screen.BlankRowsAbove > 0; --screen.BlankRowsAbove)
        screen.Rows.Write(screen.Rows.Context, BlankCells.data(), screen.Width, 0);
}

void WriteRows(Screen& screen, int count)
{
    for (int row = 0; row < count; ++row)
        screen.Rows.Write(screen.Rows.Context, WindowRowAt(screen, row), screen.Width,
                          screen.Written[RingPlace(screen, row)].End);
}

// Blanks the columns of a row that were written, and no more.
void BlankRow(Screen& screen, int row)
{
    WrittenColumns& written = screen.Written[RingPlace(screen, row)];
    if (HasCells(written))
        std::memcpy(WindowRowAt(screen, row) + written.Begin, BlankCells.data(),
                    sizeof(Cell) * static_cast<std::size_t>(written.End - written.Begin));
    written = WrittenColumns{};
}

// The top row is final: it goes to the writer, or is held back while blank,
// and a blank one comes in at the bottom.
void Scroll(Screen& screen)
{
    if (HoldsAnything(screen.Written[screen.Top])) {
        WriteBlankRowsAbove(screen);
        WriteRows(screen, 1);
    } else {
        ++screen.BlankRowsAbove;
    }
    BlankRow(screen, 0);
    screen.Top = (screen.Top + 1) % WindowRows;
}

// A colour of a terminal's 256 (5 and its index) or of its RGB (2, red,
// green, blue), read from its kind on: how many parameters it takes, and
// its VGA colour, or none where a value is missing or past 255.
struct ExtendedColour {
    std::size_t Length;
    int Colour; // 0 to 15, or -1
};

ExtendedColour ReadExtendedColour(std::span<const std::uint16_t> form)
{
    if (form.empty())
        return {0, -1};
    // Any other kind shows nothing here: it goes with its 38 or 48, and
    // what follows is read as itself.
    std::size_t values = form[0] == 5 ? 1 : form[0] == 2 ? 3 : 0;
    if (values == 0 || form.size() <= values)
        return {std::min(form.size(), values + 1), -1};
    auto value = form.subspan(1, values);
    if (std::any_of(value.begin(), value.end(), [](std::uint16_t v) { return v > 255; }))
        return {values + 1, -1};
    return {values + 1, values == 1 ? VgaColourOf256[value[0]] : NearestVgaColour(value[0], value[1], value[2])};
}

void TakeExtendedColour(Pen& pen, int target, int colour)
{
    if (colour < 0)
        return;
    (target == 38 ? pen.Foreground : pen.Background) = static_cast<std::uint8_t>(colour);
}

// A colon group: 38 or 48, and a colour as the semicolons give it, or with
// RGB's colour space (often left empty) between the 2 and the red; any
// other group means nothing here.
void TakeGroup(Pen& pen, std::span<const std::uint16_t> group)
{
    if (group[0] != 38 && group[0] != 48)
        return;
    std::uint16_t form[4];
    std::size_t length = std::min(group.size() - 1, std::size(form));
    bool spaced = group[1] == 2 && group.size() == 6;
    form[0] = group[1];
    std::copy_n(group.begin() + (spaced ? 3 : 2), length - 1, form + 1);
    TakeExtendedColour(pen, group[0], ReadExtendedColour(std::span(form, length)).Colour);
}

// Takes the parameter that starts `rest`, and those it names; returns how many.
std::size_t TakeParameter(Pen& pen, std::span<const std::uint16_t> rest)
{
    int value = rest[0];
    if (value == 38 || value == 48) {
        ExtendedColour colour = ReadExtendedColour(rest.subspan(1));
        TakeExtendedColour(pen, value, colour.Colour);
        return 1 + colour.Length;
    }
    if (value == 0)
        pen = Pen{};
    else if (value == 1)
        pen.Bold = true;
    else if (value == 5)
        pen.Blink = true;
    else if (value == 7)
        pen.Reverse = true;
    else if (value == 22)
        pen.Bold = false;
    else if (value == 25)
        pen.Blink = false;
    else if (value == 27)
        pen.Reverse = false;
    else if (value >= 30 && value <= 37)
        pen.Foreground = static_cast<std::uint8_t>(OtherColourOrder(value - 30));
    else if (value == 39)
        pen.Foreground = Pen{}.Foreground;
    else if (value >= 40 && value <= 47)
        pen.Background = static_cast<std::uint8_t>(OtherColourOrder(value - 40));
    else if (value == 49)
        pen.Background = Pen{}.Background;
    else if (value >= 90 && value <= 97)
        pen.Foreground = static_cast<std::uint8_t>(BrightOffset + OtherColourOrder(value - 90));
    else if (value >= 100 && value <= 107)
        pen.Background = static_cast<std::uint8_t>(BrightOffset + OtherColourOrder(value - 100));
    return 1;
}

// A parameter and those joined to it by colons, `joined` as the event's.
std::size_t GroupLength(std::uint16_t joined, std::size_t at, std::size_t count)
{
    std::size_t length = 1;
    while (at + length < count && (joined >> (at + length) & 1) != 0)
        ++length;
    return length;
}

void SelectRendition(Screen& screen, std::span<const std::uint16_t> parameters, std::uint16_t joined)
{
    Pen& pen = screen.Colours;
    for (std::size_t at = 0; at < parameters.size();) {
        std::size_t group = GroupLength(joined, at, parameters.size());
        if (group > 1) {
            TakeGroup(pen, parameters.subspan(at, group));
            at += group;
        } else {
            at += TakeParameter(pen, parameters.subspan(at));
        }
    }
    UpdateCurrent(screen);
}

// Erases part of the cursor's row in the current colours: to its end (0),
// from its start (1), or all of it (2). In the colours of a blank only the
// columns written change, and an erase that takes in an end of them
// leaves them fewer.
void EraseInRow(Screen& screen, int part)
{
    int begin = part == 0 ? screen.Column : 0;
    int end = part == 1 ? screen.Column + 1 : screen.Width;
    Cell blank = screen.Current;
    blank.Char = ' ';
    Cell* row = WindowRowAt(screen, screen.Row);
    WrittenColumns& written = screen.Written[RingPlace(screen, screen.Row)];
    if (blank != BlankCell) {
        std::fill(row + begin, row + end, blank);
        MarkWritten(written, begin, end);
        return;
    }
    int from = std::max(begin, written.Begin), to = std::min(end, written.End);
    if (from < to)
        std::fill(row + from, row + to, blank);
    if (begin <= written.Begin)
        written.Begin = std::max(written.Begin, end);
    if (end >= written.End)
        written.End = std::min(written.End, begin);
    written.Erased = true;
}

void MoveTo(Screen& screen, int row, int column)
{
    screen.Row = std::clamp(row, 0, WindowRows - 1);
    screen.Column = std::clamp(column, 0, screen.Width - 1);
}

// Plays a control character, or a character below 32 that shows a glyph.
void PutControl(Screen& screen, unsigned char byte)
{
    switch (byte) {
    case '\r':
        screen.Column = 0;
        break;
    case '\n':
        NextRow(screen);
        break;
    case '\t':
        screen.Column = (screen.Column / 8 + 1) * 8;
        if (screen.Column >= screen.Width)
            NextRow(screen);
        break;
    case '\b':
        screen.Column = std::max(screen.Column - 1, 0);
        break;
    default:
        // The PC shows the other control characters, and 127, as glyphs.
        PutCharacter(screen, byte);
    }
}

bool IsPlain(char c, char stop)
{
    return !IsControlByte(static_cast<unsigned char>(c)) && c != stop;
}

// The cell of colours `pen`, from ColourBits, that shows `c`.
Cell WithChar(std::uint32_t pen, unsigned char c)
{
    constexpr std::uint32_t one = std::bit_cast<std::uint32_t>(Cell{1, 0, 0, false});
    return std::bit_cast<Cell>(pen | one * c);
}

#if defined(AT2ANSI_SSE2)
// The cells of up to sixteen characters, their bytes in the low end of
// `chars`, each widened to a word, the colours put in.
__m128i CellsOf(__m128i chars, __m128i colours)
{
    const __m128i zero = _mm_setzero_si128();
    return _mm_or_si128(_mm_unpacklo_epi16(_mm_unpacklo_epi8(chars, zero), zero), colours);
}

// The cells of the first `count` of the sixteen characters at `text`, at
// `row`, four to a store: each four within the count, and then the last
// four within it once more, from a load of their own, rather than the
// cells past the last whole four one by one.
void StoreSixteen(Cell* row, const char* text, __m128i chars, std::uint32_t pen, std::size_t count)
{
    const __m128i colours = _mm_set1_epi32(static_cast<int>(pen));
    if (count < 4) {
        for (std::size_t at = 0; at < count; ++at)
            row[at] = WithChar(pen, static_cast<unsigned char>(text[at]));
        return;
    }
    for (std::size_t at = 0; at + 4 <= count; at += 4) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + at), CellsOf(chars, colours));
        chars = _mm_srli_si128(chars, 4);
    }
    std::int32_t last;
    std::memcpy(&last, text + count - 4, sizeof last);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + count - 4), CellsOf(_mm_cvtsi32_si128(last), colours));
}

// The bytes of sixteen characters that are not plain, one bit each.
unsigned NotPlain(__m128i chars, char stop)
{
    const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(chars, _mm_set1_epi8(31)), chars);
    const __m128i other = _mm_or_si128(_mm_cmpeq_epi8(chars, _mm_set1_epi8(127)), _mm_cmpeq_epi8(chars, _mm_set1_epi8(stop)));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(control, other)));
}
#endif

constexpr std::uint64_t Ones = 0x0101010101010101;
constexpr std::uint64_t Highs = 0x8080808080808080;

// Whether any byte of the word is 0; or, for the second, below `limit`
// (at most 128), bytes above 127 counting as not.
constexpr bool AnyZero(std::uint64_t word)
{
    return ((word - Ones) & ~word & Highs) != 0;
}

constexpr bool AnyBelow(std::uint64_t word, std::uint64_t limit)
{
    return ((word - Ones * limit) & ~word & Highs) != 0;
}

// How many bytes of `text` come before the first control character, 127
// or `stop`: eight at a time while none of them is one.
std::size_t PlainPrefix(const char* text, std::size_t size, char stop)
{
    const std::uint64_t stops = Ones * static_cast<unsigned char>(stop);
    std::size_t at = 0;
    for (; at + sizeof(std::uint64_t) <= size; at += sizeof(std::uint64_t)) {
        std::uint64_t word;
        std::memcpy(&word, text + at, sizeof word);
        if (AnyBelow(word, 32) || AnyZero(word ^ (Ones * 127)) || AnyZero(word ^ stops))
            break;
    }
    while (at < size && IsPlain(text[at], stop))
        ++at;
    return at;
}

// Puts the plain characters at the start of `text`, at most `room` of
// them, into cells of the colours `pen` at `row`; returns how many. The
// text holds `readable` characters, which may be more than the room:
// sixteen are looked at together wherever sixteen can be read, with the
// host's vector instructions as the sweep has them, and the rest eight to
// a word.
std::size_t StorePlain(Cell* row, const char* text, std::size_t readable, std::size_t room, char stop,
                       std::uint32_t pen)
{
    std::size_t at = 0;
#if defined(AT2ANSI_SSE2)
    while (at + 16 <= readable) {
        __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
        std::size_t plain = static_cast<std::size_t>(std::countr_zero(NotPlain(chars, stop) | 1u << 16));
        std::size_t count = std::min(plain, room - at);
        StoreSixteen(row + at, text + at, chars, pen, count);
        at += count;
        if (count < 16 || at == room)
            return at;
    }
#endif
    std::size_t end = at + PlainPrefix(text + at, std::min(readable, room) - at, stop);
    for (; at < end; ++at)
        row[at] = WithChar(pen, static_cast<unsigned char>(text[at]));
    return end;
}

} // namespace

Screen MakeScreen(int width, RowWriter rows)
{
    assert(width >= 1 && width <= WidestScreen);
    Screen screen;
    screen.Width = width;
    screen.Window.assign(static_cast<std::size_t>(width) * WindowRows, BlankCell);
    screen.Rows = rows;
    return screen;
}

void NextRow(Screen& screen)
{
    screen.Column = 0;
    if (screen.Row + 1 < WindowRows)
        ++screen.Row;
    else
        Scroll(screen);
}

void PutOtherByte(Screen& screen, unsigned char byte)
{
    AnsiEvent event = ReadAnsi(screen.Reader, byte);
    switch (event.Kind) {
    case AnsiEventKind::Text:
        PutCharacter(screen, event.Byte);
        break;
    case AnsiEventKind::Control:
        PutControl(screen, event.Byte);
        break;
    case AnsiEventKind::SelectRendition:
        SelectRendition(screen, event.Parameters, event.Joined);
        break;
    case AnsiEventKind::CursorUp:
        MoveTo(screen, screen.Row - event.Count, screen.Column);
        break;
    case AnsiEventKind::CursorDown:
        MoveTo(screen, screen.Row + event.Count, screen.Column);
        break;
    case AnsiEventKind::CursorForward:
        MoveTo(screen, screen.Row, screen.Column + event.Count);
        break;
    case AnsiEventKind::CursorBack:
        MoveTo(screen, screen.Row, screen.Column - event.Count);
        break;
    case AnsiEventKind::CursorPosition:
        MoveTo(screen, event.Row, event.Column);
        break;
    case AnsiEventKind::SaveCursor:
        screen.SavedRow = screen.Row;
        screen.SavedColumn = screen.Column;
        break;
    case AnsiEventKind::RestoreCursor:
        MoveTo(screen, screen.SavedRow, screen.SavedColumn);
        break;
    case AnsiEventKind::EraseInLine:
        EraseInRow(screen, event.Part);
        break;
    case AnsiEventKind::EraseInDisplay:
        // The PC clears only the whole screen.
        if (event.Part == 2)
            ClearScreen(screen);
        break;
    case AnsiEventKind::None:
    case AnsiEventKind::Ignored:
        break;
    }
}

std::size_t PutCharacters(Screen& screen, const char* text, std::size_t size, char stop)
{
    if (!BetweenSequences(screen.Reader))
        return 0;
    const std::uint32_t pen = ColourBits(screen.Current);
    std::size_t at = 0;
    while (at < size) {
        int column = screen.Column;
        std::size_t room = static_cast<std::size_t>(screen.Width - column);
        Cell* row = WindowRowAt(screen, screen.Row) + column;
        std::size_t run = StorePlain(row, text + at, size - at, room, stop, pen);
        if (run > 0)
            MarkWritten(screen.Written[RingPlace(screen, screen.Row)], column, column + static_cast<int>(run));
        at += run;
        screen.Column = column + static_cast<int>(run);
        if (run < room)
            break;
        NextRow(screen);
    }
    return at;
}

void SetColours(Screen& screen, ColourCode code)
{
    int foreground = ForegroundOf(code);
    screen.Colours = Pen{static_cast<std::uint8_t>(DarkFormOf(foreground)),
                         static_cast<std::uint8_t>(code.BackgroundIndex), IsBright(foreground), IsBlinking(code),
                         false};
    UpdateCurrent(screen);
}

void ClearScreen(Screen& screen)
{
    int rows = WindowRows;
    while (rows > 0 && !HoldsAnything(screen.Written[RingPlace(screen, rows - 1)]))
        --rows;
    if (rows > 0)
        WriteBlankRowsAbove(screen);
    WriteRows(screen, rows);
    screen.BlankRowsAbove = 0;
    for (int row = 0; row < rows; ++row)
        BlankRow(screen, row);
    screen.Top = 0;
    screen.Row = 0;
    screen.Column = 0;
}

void FinishScreen(Screen& screen)
{
    ClearScreen(screen);
    screen.SavedRow = 0;
    screen.SavedColumn = 0;
    screen.Colours = Pen{};
    screen.Current = BlankCell;
    screen.Reader = AnsiReader{};
}

} // namespace at2ansi
