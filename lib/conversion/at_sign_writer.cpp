#include "at_sign_writer.hpp"

#include "at_sign_codes.hpp"
#include "code_tables.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace at2ansi {

namespace {

// What each way weighs, one above the other: a Ctrl-Z glyph written as a
// blank, then a raw sequence, then a colour code, then a byte.
constexpr std::uint64_t BlankedCost = std::uint64_t{1} << 48;
constexpr std::uint64_t RawCost = std::uint64_t{1} << 36;
// A row's trailing blanks written out in place of its line break: only
// where that spares raw ANSI.
constexpr std::uint64_t FilledRowCost = std::uint64_t{1} << 29;
constexpr std::uint64_t CodeCost = std::uint64_t{1} << 22;
// The most trailing blanks written out so.
constexpr int MostFilledBlanks = 4;

// What a way writes for its cell, before the cell itself.
enum Writes : std::uint8_t {
    DropsAtSign = 1, // an at-sign that closes the read and is dropped
    SetsCode = 2,    // a colour code
    SetsRaw = 4,     // raw colours
    Blanks = 8,      // the cell, a Ctrl-Z glyph, as a blank
    FillsRow = 16,   // the line break as its row's trailing blanks
};

bool IsBlankChar(const Cell& cell)
{
    return cell.Char == ' ';
}

// Whether a cell shows as written in the pen's colours: a blank's
// foreground does not show.
bool Fits(WriterPen pen, const Cell& cell)
{
    return pen.Foreground != WriterPen::Unknown && pen.Background == cell.Background && pen.Blink == cell.Blink &&
           (IsBlankChar(cell) || pen.Foreground == WriterPen::Open || pen.Foreground == cell.Foreground);
}

// The pen after a cell that fits it: a cell that shows its foreground
// chooses an open one.
WriterPen Resolved(WriterPen pen, const Cell& cell)
{
    if (pen.Foreground == WriterPen::Open && !IsBlankChar(cell))
        pen.Foreground = cell.Foreground;
    return pen;
}

// The pen that colours set for a cell give.
WriterPen PenFor(const Cell& cell)
{
    return {IsBlankChar(cell) ? WriterPen::Open : cell.Foreground, cell.Background, cell.Blink};
}

// A way's key: the pen in nine bits; whether a read is in progress, how many
// characters it has read after its at-sign, and their kinds above them.
struct Read {
    bool Open = false;
    unsigned Count = 0;    // 0 to 3
    unsigned Kinds[3] = {};
};

constexpr unsigned PenBits(WriterPen pen)
{
    return pen.Foreground | pen.Background << 5 | (pen.Blink ? 1u : 0u) << 8;
}

constexpr WriterPen PenOf(std::uint32_t key)
{
    return {static_cast<std::uint8_t>(key & 31), static_cast<std::uint8_t>(key >> 5 & 7), (key >> 8 & 1) != 0};
}

constexpr std::uint32_t KeyOf(WriterPen pen, const Read& read)
{
    return PenBits(pen) | (read.Open ? 1u : 0u) << 9 | read.Count << 10 | read.Kinds[0] << 12 | read.Kinds[1] << 15 |
           read.Kinds[2] << 18;
}

constexpr Read ReadOf(std::uint32_t key)
{
    return {(key >> 9 & 1) != 0, key >> 10 & 3, {key >> 12 & 7, key >> 15 & 7, key >> 18 & 7}};
}

constexpr bool InRead(std::uint32_t key)
{
    return (key >> 9 & 1) != 0;
}

// What one more character does to a read: it stays open, it ends the read
// with all its characters shown, or it makes the read a code, so that the
// characters would not show.
enum class Outcome : std::uint8_t { Open, Shown, Code };

// The decoder's own decision on a read closed by `last`, each character
// before it stood for by an example of its kind.
CodeKind Decided(const Read& read, char last)
{
    char chars[LongestCode] = {AtSign, 'x', 'x', 'x', 'x'};
    for (unsigned at = 0; at < read.Count; ++at)
        chars[at + 1] = KindExamples[read.Kinds[at]];
    chars[read.Count + 1] = last;
    return DecodeCode(chars).Kind;
}

// A character read as the next of the read, shown as a cell or, where
// `dropped`, an at-sign in fourth place that closes it unseen.
Outcome Advance(Read& read, char c, bool dropped)
{
    const bool atSign = c == AtSign;
    if (read.Count == 3) {
        if (dropped)
            return Decided(read, c) == CodeKind::FourCharacters ? Outcome::Shown : Outcome::Code;
        return atSign ? Outcome::Code : Outcome::Shown; // a fourth at-sign never shows
    }
    if (read.Count == 2 && atSign)
        return Decided(read, c) == CodeKind::FourCharacters ? Outcome::Shown : Outcome::Code;
    read.Kinds[read.Count++] = static_cast<unsigned>(KindOf(c));
    return Outcome::Open;
}

// The raw colours of a cell's colours: what the conversion itself writes
// for the code that names them.
const PaddedText<TextWidth(Terminal)>& RawColoursOf(int foreground, int background, bool blink)
{
    return TerminalTexts.Colours[(background + (blink ? BrightOffset : 0)) << 4 | foreground];
}

char* PutCode(const Cell& cell, int foreground, char* out)
{
    out[0] = AtSign;
    out[1] = HexDigits[static_cast<std::size_t>(cell.Background + (cell.Blink ? BrightOffset : 0))];
    out[2] = HexDigits[static_cast<std::size_t>(foreground)];
    out[3] = AtSign;
    return out + ColourCodeLength;
}

char* PutRaw(const Cell& cell, int foreground, char* out)
{
    const auto& raw = RawColoursOf(foreground, cell.Background, cell.Blink);
    std::memcpy(out, raw.Chars, raw.Length);
    return out + raw.Length;
}

void AddWay(WriterStep& step, std::uint32_t key, std::uint64_t cost, int from, unsigned writes)
{
    WriterWay way{key, cost, static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(writes)};
    for (int at = 0; at < step.Count; ++at)
        if (step.Ways[at].Key == key) {
            if (cost < step.Ways[at].Cost)
                step.Ways[at] = way;
            return;
        }
    if (step.Count < MostWays) {
        step.Ways[step.Count++] = way;
        return;
    }
    // Full: the dearest way gives way, as every way can still go on.
    auto dearest = std::max_element(step.Ways, step.Ways + MostWays,
                                    [](const WriterWay& a, const WriterWay& b) { return a.Cost < b.Cost; });
    if (cost < dearest->Cost)
        *dearest = way;
}

// The cell written once the colours fit.
void Place(WriterStep& step, WriterPen pen, const Cell& cell, std::uint64_t cost, int from, unsigned writes)
{
    if (cell.Char == AtSign) {
        Read read;
        read.Open = true;
        AddWay(step, KeyOf(Resolved(pen, cell), read), cost + 1, from, writes);
    } else if (cell.Char == CtrlZ) {
        AddWay(step, KeyOf(pen, {}), cost + BlankedCost + 1, from, writes | Blanks);
    } else {
        AddWay(step, KeyOf(Resolved(pen, cell), {}), cost + 1, from, writes);
    }
}

// A cell written outside a read: in the colours set, or after a code.
void PlaceOutside(WriterStep& step, WriterPen pen, const Cell& cell, std::uint64_t cost, int from, unsigned writes)
{
    if (Fits(pen, cell))
        Place(step, pen, cell, cost, from, writes);
    else
        Place(step, PenFor(cell), cell, cost + CodeCost + ColourCodeLength, from, writes | SetsCode);
}

std::size_t RawLength(const Cell& cell)
{
    return RawColoursOf(cell.Foreground, cell.Background, cell.Blink).Length;
}

void StepCell(const WriterWay& way, int from, const Cell& cell, WriterStep& step)
{
    WriterPen pen = PenOf(way.Key);
    Read read = ReadOf(way.Key);
    if (!read.Open) {
        PlaceOutside(step, pen, cell, way.Cost, from, 0);
        return;
    }
    // The cell as the read's next character, in the read's colours.
    if (Fits(pen, cell)) {
        Read next = read;
        Outcome outcome = Advance(next, static_cast<char>(cell.Char), false);
        if (outcome != Outcome::Code)
            AddWay(step, KeyOf(Resolved(pen, cell), outcome == Outcome::Open ? next : Read{}), way.Cost + 1, from, 0);
    }
    // An at-sign dropped in fourth place closes the read first.
    if (read.Count == 3) {
        Read next = read;
        if (Advance(next, AtSign, true) == Outcome::Shown)
            PlaceOutside(step, pen, cell, way.Cost + 1, from, DropsAtSign);
    }
    // Raw colours break the read: the conversion passes them through.
    Place(step, PenFor(cell), cell, way.Cost + RawCost + RawLength(cell), from, SetsRaw);
}

// Characters that show nothing, read into a read, until it is closed:
// what is left of it.
Read ReadThrough(Read read, char c, int count, int& used)
{
    for (used = 0; used < count && read.Open; ++used)
        if (Advance(read, c, false) != Outcome::Open)
            read = Read{};
    return read;
}

// A line break read into a read, or its row's few trailing blanks, which
// take other places in the read, in the colours of a blank.
void StepLineBreak(const WriterWay& way, int from, const WriterSlot& slot, WriterStep& step)
{
    int used;
    const WriterPen pen = PenOf(way.Key);
    const Read read = ReadOf(way.Key);
    AddWay(step, KeyOf(pen, ReadThrough(read, '\r', 2, used)), way.Cost + 2, from, 0);
    if (read.Open && slot.Blanks <= MostFilledBlanks && Fits(pen, BlankCell))
        AddWay(step, KeyOf(pen, ReadThrough(read, ' ', slot.Blanks, used)), way.Cost + FilledRowCost + slot.Blanks,
               from, FillsRow);
}

WriterWay& WayAt(AtSignWriter& writer, int step, int way)
{
    return writer.Steps[static_cast<std::size_t>(step)].Ways[way];
}

// Writes the cells of the window up to the way `chosen` of its last step,
// which then starts a window of its own.
char* Commit(AtSignWriter& writer, int chosen, char* out)
{
    const int last = writer.Weighed;
    // Back along the way, choosing the foreground of each code set for a
    // blank: the next cell's that shows one, or the blank's own.
    std::array<std::uint8_t, SearchWindow + 1> ways;
    std::array<std::uint8_t, SearchWindow + 1> foregrounds;
    int way = chosen;
    int pending = -1;
    WriterPen finalPen = PenOf(WayAt(writer, last, chosen).Key);
    for (int step = last; step >= 1; --step) {
        ways[static_cast<std::size_t>(step)] = static_cast<std::uint8_t>(way);
        const WriterWay& here = WayAt(writer, step, way);
        const int from = here.From;
        const Cell& cell = writer.Steps[static_cast<std::size_t>(step)].Slot.Shown;
        const bool sets = (here.Writes & (SetsCode | SetsRaw)) != 0;
        const WriterPen before = PenOf(WayAt(writer, step - 1, from).Key);
        if (!sets && before.Foreground == WriterPen::Open && PenOf(here.Key).Foreground != WriterPen::Open)
            pending = cell.Foreground;
        if (sets) {
            int chosenForeground = !IsBlankChar(cell) ? cell.Foreground : pending >= 0 ? pending : cell.Foreground;
            if (IsBlankChar(cell) && pending < 0 && finalPen.Foreground == WriterPen::Open)
                finalPen.Foreground = static_cast<std::uint8_t>(chosenForeground);
            foregrounds[static_cast<std::size_t>(step)] = static_cast<std::uint8_t>(chosenForeground);
            pending = -1;
        }
        way = from;
    }
    for (int step = 1; step <= last; ++step) {
        const WriterStep& at = writer.Steps[static_cast<std::size_t>(step)];
        const WriterWay& here = at.Ways[ways[static_cast<std::size_t>(step)]];
        const Cell& cell = at.Slot.Shown;
        if (here.Writes & DropsAtSign)
            *out++ = AtSign;
        if (here.Writes & SetsCode)
            out = PutCode(cell, foregrounds[static_cast<std::size_t>(step)], out);
        if (here.Writes & SetsRaw) {
            out = PutRaw(cell, foregrounds[static_cast<std::size_t>(step)], out);
            ++writer.RawSequences;
        }
        if (here.Writes & FillsRow) {
            std::memset(out, ' ', at.Slot.Blanks);
            out += at.Slot.Blanks;
        } else if (at.Slot.LineBreak) {
            std::memcpy(out, "\r\n", 2);
            out += 2;
        } else if (here.Writes & Blanks) {
            *out++ = ' ';
            ++writer.BlankedCtrlZ;
        } else {
            *out++ = static_cast<char>(cell.Char);
        }
    }
    // The way chosen starts afresh, its pen made definite.
    WriterWay start = WayAt(writer, last, chosen);
    start.Key = KeyOf(finalPen, ReadOf(start.Key));
    start.Cost = 0;
    WriterStep& first = writer.Steps[0];
    first.Count = 1;
    first.Ways[0] = start;
    writer.Weighed = 0;
    writer.Pen = finalPen;
    return out;
}

int Cheapest(const WriterStep& step)
{
    return static_cast<int>(std::min_element(step.Ways, step.Ways + step.Count,
                                             [](const WriterWay& a, const WriterWay& b) { return a.Cost < b.Cost; }) -
                            step.Ways);
}

bool InSearch(const AtSignWriter& writer)
{
    return writer.Weighed > 0 || InRead(writer.Steps[0].Ways[0].Key);
}

// One cell or line break through the search; the window is written once
// its ways meet outside a read, or once it is full.
char* SearchStep(AtSignWriter& writer, WriterSlot slot, char* out)
{
    const WriterStep& before = writer.Steps[static_cast<std::size_t>(writer.Weighed)];
    WriterStep& step = writer.Steps[static_cast<std::size_t>(++writer.Weighed)];
    step.Slot = slot;
    step.Count = 0;
    for (int from = 0; from < before.Count; ++from) {
        if (slot.LineBreak)
            StepLineBreak(before.Ways[from], from, slot, step);
        else
            StepCell(before.Ways[from], from, slot.Shown, step);
    }
    if (step.Count == 1 && !InRead(step.Ways[0].Key))
        return Commit(writer, 0, out);
    if (writer.Weighed == SearchWindow)
        return Commit(writer, Cheapest(step), out);
    return out;
}

void StartSearch(AtSignWriter& writer)
{
    WriterStep& first = writer.Steps[0];
    first.Count = 1;
    first.Ways[0] = {KeyOf(writer.Pen, {}), 0, 0, 0};
    writer.Weighed = 0;
}

// A code set for a blank names the blank's own foreground until a cell
// that shows one comes: the digit is then made that cell's, in place.
void CloseOpenDigit(AtSignWriter& writer)
{
    if (writer.Pen.Foreground == WriterPen::Open)
        writer.Pen.Foreground = static_cast<std::uint8_t>(HexDigitValue(*writer.OpenDigit));
    writer.OpenDigit = nullptr;
}

// A cell outside the search: no at-sign and no Ctrl-Z, so plain text serves.
char* PutPlainCell(AtSignWriter& writer, const Cell& cell, char* out)
{
    WriterPen& pen = writer.Pen;
    if (!Fits(pen, cell)) {
        out = PutCode(cell, cell.Foreground, out);
        pen = PenFor(cell);
        writer.OpenDigit = pen.Foreground == WriterPen::Open ? out - 2 : nullptr;
    } else if (pen.Foreground == WriterPen::Open && !IsBlankChar(cell)) {
        *writer.OpenDigit = HexDigits[cell.Foreground];
        pen.Foreground = cell.Foreground;
        writer.OpenDigit = nullptr;
    }
    *out++ = static_cast<char>(cell.Char);
    return out;
}

char* PutSlot(AtSignWriter& writer, WriterSlot slot, char* out)
{
    if (!InSearch(writer)) {
        if (slot.LineBreak) {
            std::memcpy(out, "\r\n", 2);
            return out + 2;
        }
        const Cell& cell = slot.Shown;
        if (cell.Char != AtSign && cell.Char != CtrlZ)
            return PutPlainCell(writer, cell, out);
        if (writer.Pen.Foreground == WriterPen::Open) {
            if (Fits(writer.Pen, cell))
                *writer.OpenDigit = HexDigits[cell.Foreground];
            CloseOpenDigit(writer);
        }
        StartSearch(writer);
    }
    return SearchStep(writer, slot, out);
}

} // namespace

AtSignWriter MakeAtSignWriter()
{
    AtSignWriter writer;
    writer.Steps.resize(SearchWindow + 1);
    StartSearch(writer);
    return writer;
}

void CopyAtSignWriter(AtSignWriter& to, const AtSignWriter& from)
{
    // A writer never made, for another form, has no window.
    to.Steps.resize(from.Steps.size());
    if (!from.Steps.empty())
        std::copy_n(from.Steps.begin(), from.Weighed + 1, to.Steps.begin());
    to.Pen = from.Pen;
    to.Weighed = from.Weighed;
    to.OpenDigit = nullptr;
    to.RawSequences = from.RawSequences;
    to.BlankedCtrlZ = from.BlankedCtrlZ;
}

std::size_t WriteAtSignRow(AtSignWriter& writer, const Cell* cells, int shown, int width, char* out)
{
    char* const start = out;
    for (int column = 0; column < shown; ++column)
        out = PutSlot(writer, {cells[column], false, 0}, out);
    if (shown < width)
        out = PutSlot(writer, {BlankCell, true, static_cast<std::uint16_t>(width - shown)}, out);
    if (writer.OpenDigit != nullptr)
        CloseOpenDigit(writer);
    return static_cast<std::size_t>(out - start);
}

std::size_t FinishAtSignText(AtSignWriter& writer, char* out)
{
    char* const start = out;
    int returns = 0;
    if (InSearch(writer)) {
        // Each way ends its read with carriage returns; the cheapest is written.
        WriterStep& last = writer.Steps[static_cast<std::size_t>(writer.Weighed)];
        int chosen = 0;
        std::uint64_t best = ~std::uint64_t{0};
        for (int at = 0; at < last.Count; ++at) {
            int used;
            ReadThrough(ReadOf(last.Ways[at].Key), '\r', LongestCode, used);
            if (last.Ways[at].Cost + static_cast<std::uint64_t>(used) < best) {
                best = last.Ways[at].Cost + static_cast<std::uint64_t>(used);
                chosen = at;
                returns = used;
            }
        }
        out = writer.Weighed > 0 ? Commit(writer, chosen, out) : out;
    }
    std::memset(out, '\r', static_cast<std::size_t>(returns));
    out += returns;
    writer.Pen = WriterPen{};
    writer.OpenDigit = nullptr;
    StartSearch(writer);
    return static_cast<std::size_t>(out - start);
}

} // namespace at2ansi
