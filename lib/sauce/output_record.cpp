/*
 * Builds the SAUCE record for a converted text and gathers the figures it needs. A counting sink
 * passes each write to an inner sink, adds up what was taken and, given a row counter, replays
 * those bytes on a screen that reports its rows back. The row count is read once the last write is
 * done, as reading it finishes the screen. The record starts from the input's, or from today's
 * date, then takes the new size and width, and given fields win.
 */
#include "output_record.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <utility>

namespace at2ansi {

namespace {

// Plays converted text on a screen: runs of characters a row at a time,
// control characters and sequences byte by byte.
void Play(Screen& screen, const char* data, std::size_t size)
{
    constexpr char Escape = '\x1b'; // a control character: it adds no stop of its own
    std::size_t at = 0;
    while (at < size) {
        // This may take nothing when a control character comes next; the single byte played below
        // keeps the loop moving.
        at += PutCharacters(screen, data + at, size - at, Escape);
        if (at < size)
            PutByte(screen, static_cast<unsigned char>(data[at++]));
    }
}

std::size_t CountWhatIsWritten(void* context, const char* data, std::size_t size, int& error)
{
    auto& counter = *static_cast<CountingSink*>(context);
    std::size_t written = counter.Inner.Write(counter.Inner.Context, data, size, error);
    counter.Count += written;
    // Only what the inner sink took is played, so after a short write the rows still match the
    // byte count.
    if (counter.Rows != nullptr)
        Play(counter.Rows->PcScreen, data, written);
    return written;
}

void CountRow(void* context, const Cell*, int, int)
{
    ++static_cast<RowCounter*>(context)->Rows;
}

} // namespace

bool IsCharacterScreen(const Sauce* record)
{
    return record != nullptr && WidthOf(*record).has_value();
}

TextFault TakeSauceText(std::string_view utf8, std::size_t room, std::optional<std::string>& field)
{
    std::optional<std::string> cp437 = Cp437FromUtf8(utf8);
    if (!cp437)
        return TextFault::NotCp437;
    // Measured after conversion, at one byte a character: 35 accented letters of two UTF-8 bytes
    // each count as 35, not 70.
    if (cp437->size() > room)
        return TextFault::TooLong;
    field = std::move(*cp437);
    return TextFault::None;
}

std::string TextComplaint(std::string_view name, TextFault fault, std::size_t room)
{
    if (fault == TextFault::NotCp437)
        return std::string(name) + " takes only characters of code page 437, printable ones";
    return std::string(name) + " takes at most " + std::to_string(room) + " characters";
}

int ScreenWidth(const Sauce* record, const Options& options, bool& narrowed)
{
    narrowed = false;
    if (options.Width > 0)
        return static_cast<int>(options.Width);
    std::optional<SauceWidth> width = record ? WidthOf(*record) : std::nullopt;
    if (!width)
        return DefaultWidth;
    narrowed = width->Narrowed;
    return width->Columns;
}

void StartRowCounter(RowCounter& counter, int width)
{
    counter.Rows = 0;
    // The screen keeps this counter's address, so a counter must be copied with CopyRowCounter,
    // not by plain assignment.
    counter.PcScreen = MakeScreen(width, {CountRow, &counter});
}

void CopyRowCounter(RowCounter& to, const RowCounter& from)
{
    to.PcScreen = from.PcScreen;
    // The copied screen still points at `from`; without this its rows would be added there.
    to.PcScreen.Rows.Context = &to;
    to.Rows = from.Rows;
}

std::uint64_t CountedRows(RowCounter& counter)
{
    // Finishing comes before the read, so that rows reported at the end are counted too.
    FinishScreen(counter.PcScreen);
    return std::exchange(counter.Rows, 0);
}

OutputSink Counted(CountingSink& counter)
{
    return {CountWhatIsWritten, &counter};
}

std::string Today()
{
    using namespace std::chrono;
    auto now = floor<seconds>(system_clock::now());
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
        char* end = nullptr;
        long long given = std::strtoll(epoch, &end, 10);
        // Only a whole number from 0 up replaces the clock: "86400" gives 19700102, while "",
        // "12x" and "-5" are ignored.
        if (*epoch != '\0' && *end == '\0' && given >= 0)
            now = sys_seconds(seconds(given));
    }
    // Worked out from the count of days, so that no time zone file is read.
    year_month_day date(floor<days>(now));
    char day[16];
    std::snprintf(day, sizeof day, "%04d%02u%02u", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()));
    return day;
}

Sauce OutputRecord(const Sauce* input, const GivenFields& given, const Options& options, ConvertedText text,
                   std::string_view today)
{
    bool narrowed = false;
    int width = ScreenWidth(input, options, narrowed);
    // Text wraps elsewhere at another width, so rows counted there are dropped, and a character
    // screen's own TInfo2 stands instead.
    if (width != text.Width)
        text.Rows.reset();
    Sauce record;
    if (input != nullptr) {
        std::copy_n(input->Title, sizeof record.Title, record.Title);
        std::copy_n(input->Author, sizeof record.Author, record.Author);
        std::copy_n(input->Group, sizeof record.Group, record.Group);
        std::copy_n(input->Date, sizeof record.Date, record.Date);
        record.CommentLines = input->CommentLines;
        std::copy_n(&input->Comments[0][0], sizeof record.Comments, &record.Comments[0][0]);
    } else {
        SetSauceText(record.Date, today);
    }
    record.DataType = SauceCharacterData;
    record.FileType = SauceAnsiFile;
    // Held at the field's maximum rather than wrapped: 5,000,000,000 bytes become 4,294,967,295,
    // not 705,032,704.
    record.FileSize = static_cast<std::uint32_t>(std::min<std::uint64_t>(text.Size, std::numeric_limits<std::uint32_t>::max()));
    record.TInfo1 = static_cast<std::uint16_t>(width);
    if (IsCharacterScreen(input)) {
        record.TInfo2 = input->TInfo2;
        record.Flags = input->Flags;
        std::copy_n(input->Font, sizeof record.Font, record.Font);
    }
    // Comes after the input's TInfo2 is copied, so that a fresh count replaces it; 70,000 rows are
    // stored as 65,535.
    if (text.Rows)
        record.TInfo2 = static_cast<std::uint16_t>(std::min<std::uint64_t>(*text.Rows, std::numeric_limits<std::uint16_t>::max()));
    if (text.Ice)
        record.Flags |= SauceIceColours;
    if (record.Font[0] == '\0')
        SetSauceText(record.Font, "IBM VGA");
    record.CommentCount = record.CommentLines;
    if (given.Title)
        SetSauceText(record.Title, *given.Title);
    if (given.Author)
        SetSauceText(record.Author, *given.Author);
    if (given.Group)
        SetSauceText(record.Group, *given.Group);
    return record;
}

} // namespace at2ansi
