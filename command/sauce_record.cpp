#include "sauce_record.hpp"

#include <algorithm>
#include <cstring>

namespace at2ansi {

namespace {

// Takes one field, `name` naming its option in a complaint.
bool TakeField(std::optional<std::string_view> value, const char* name, std::size_t room,
               std::optional<std::string>& field, std::string& complaint)
{
    TextFault fault = value ? TakeSauceText(*value, room, field) : TextFault::None;
    if (fault != TextFault::None)
        complaint = TextComplaint(std::string("--") + name, fault, room);
    return fault == TextFault::None;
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
    if (request.Write && !request.Show && !WritesDosFile(options)) {
        complaint = "--sauce makes a DOS file, which the output of -u, --vga or --html is not";
        return false;
    }
    return TakeField(request.Title, "title", SauceTitleSize, fields.Title, complaint) &&
           TakeField(request.Author, "author", SauceAuthorSize, fields.Author, complaint) &&
           TakeField(request.Group, "group", SauceGroupSize, fields.Group, complaint);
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

} // namespace at2ansi
