#include "sauce_record.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace at2ansi {

namespace {

// Takes one field, `name` naming its option in a complaint.
template <std::size_t Size>
bool TakeField(std::optional<std::string_view> value, const char* name, std::optional<std::string>& field,
               std::string& complaint)
{
    if (!value)
        return true;
    std::optional<std::string> cp437 = Cp437FromUtf8(*value);
    if (!cp437) {
        complaint = std::string("--") + name + " takes only characters of code page 437, printable ones";
        return false;
    }
    if (cp437->size() >= Size) {
        complaint = std::string("--") + name + " takes at most " + std::to_string(Size - 1) + " characters";
        return false;
    }
    field = std::move(*cp437);
    return true;
}

long KeepWhatIsRead(void* context, char* block, std::size_t capacity, int& error)
{
    auto& keeper = *static_cast<TailKeeper*>(context);
    long count = keeper.Inner.Read(keeper.Inner.Context, block, capacity, error);
    if (count <= 0)
        return count;
    std::string_view read(block, static_cast<std::size_t>(count));
    if (read.size() >= MostSauceBytes) {
        keeper.Length = read.substr(read.size() - MostSauceBytes).copy(keeper.Tail, MostSauceBytes);
        return count;
    }
    if (keeper.Length + read.size() > sizeof keeper.Tail) {
        // Moved down once the keeper is full, so that the tail stays whole.
        std::size_t kept = MostSauceBytes - read.size();
        std::memmove(keeper.Tail, keeper.Tail + keeper.Length - kept, kept);
        keeper.Length = kept;
    }
    keeper.Length += read.copy(keeper.Tail + keeper.Length, read.size());
    return count;
}

std::size_t CountWhatIsWritten(void* context, const char* data, std::size_t size, int& error)
{
    auto& counter = *static_cast<CountingSink*>(context);
    std::size_t written = counter.Inner.Write(counter.Inner.Context, data, size, error);
    counter.Count += written;
    if (counter.Rows != nullptr)
        for (std::size_t at = 0; at < written; ++at)
            PutByte(counter.Rows->Shown, static_cast<unsigned char>(data[at]));
    return written;
}

void CountRow(void* context, const Cell*, int, int)
{
    ++static_cast<RowCounter*>(context)->Rows;
}

// Whether `record` describes a character screen, whose lines, flags and
// font carry over to the converted one.
bool IsCharacterScreen(const Sauce* record)
{
    return record != nullptr && WidthOf(*record).has_value();
}

// A field of the command line's or else of the record's, in UTF-8.
std::string Utf8Field(const std::optional<std::string>& given, const char* recorded)
{
    return Utf8FromCp437(given ? std::string_view(*given) : std::string_view(recorded));
}

} // namespace

bool TakeSauceRequest(const CommandLine& line, GivenFields& fields, std::string& complaint)
{
    const SauceRequest& request = line.Record;
    const Options& options = line.Options;
    if (request.Write && !request.Show && (options.Utf8 || options.Vga || options.Html)) {
        complaint = "--sauce makes a DOS file, which the output of -u, --vga or --html is not";
        return false;
    }
    return TakeField<sizeof Sauce::Title>(request.Title, "title", fields.Title, complaint) &&
           TakeField<sizeof Sauce::Author>(request.Author, "author", fields.Author, complaint) &&
           TakeField<sizeof Sauce::Group>(request.Group, "group", fields.Group, complaint);
}

InputSource KeepingTail(TailKeeper& keeper)
{
    return {KeepWhatIsRead, &keeper, keeper.Inner.MayWait};
}

std::string_view KeptTail(const TailKeeper& keeper)
{
    std::size_t kept = std::min(keeper.Length, MostSauceBytes);
    return {keeper.Tail + keeper.Length - kept, kept};
}

void ReadRestOfInput(InputStream& input)
{
    do
        ConsumeInput(input, UnreadInput(input).size());
    while (RefillInput(input));
}

void StartRowCounter(RowCounter& counter, int width)
{
    counter.Rows = 0;
    counter.Shown = MakeScreen(width, {CountRow, &counter});
}

std::uint64_t CountedRows(RowCounter& counter)
{
    FinishScreen(counter.Shown);
    return counter.Rows;
}

OutputSink Counted(CountingSink& counter)
{
    return {CountWhatIsWritten, &counter};
}

int ScreenWidth(const Sauce* record, const Options& options, bool& narrowed)
{
    narrowed = false;
    if (options.Width > 0)
        return static_cast<int>(std::min(options.Width, unsigned{WidestScreen}));
    std::optional<SauceWidth> width = record ? WidthOf(*record) : std::nullopt;
    if (!width)
        return DefaultWidth;
    narrowed = width->Narrowed;
    return width->Columns;
}

void ShapeLayout(const Sauce* record, const GivenFields& given, int width, Options& options, std::string& title,
                 PageCredits& credits)
{
    if (options.Html)
        options.Width = static_cast<unsigned>(width);
    bool screen = IsCharacterScreen(record);
    if (screen && (record->Flags & SauceIceColours) != 0)
        options.Ice = true;
    const Sauce none;
    const Sauce& fields = record ? *record : none;
    std::string named = Utf8Field(given.Title, fields.Title);
    if (!named.empty())
        title = named;
    options.Title = title.c_str();
    std::string author = Utf8Field(given.Author, fields.Author);
    std::string group = Utf8Field(given.Group, fields.Group);
    if (!author.empty() && !group.empty())
        author += " (" + group + ")";
    credits.Author = PageTitle(author.empty() ? group : author);
    credits.Font = screen ? PageTitle(Utf8FromCp437(record->Font)) : std::string();
}

std::string Today()
{
    using namespace std::chrono;
    auto now = floor<seconds>(system_clock::now());
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
        char* end = nullptr;
        long long given = std::strtoll(epoch, &end, 10);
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

Sauce OutputRecord(const Sauce* input, const GivenFields& given, const ConvertedText& text, std::string_view today)
{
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
    record.FileSize = static_cast<std::uint32_t>(std::min<std::uint64_t>(text.Size, std::numeric_limits<std::uint32_t>::max()));
    record.TInfo1 = static_cast<std::uint16_t>(text.Width);
    if (IsCharacterScreen(input)) {
        record.TInfo2 = input->TInfo2;
        record.Flags = input->Flags;
        std::copy_n(input->Font, sizeof record.Font, record.Font);
    }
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
