#include "sauce_record.hpp"

#include <algorithm>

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
        complaint = "--sauce makes a DOS file, which the output of -u, --vga, --html or --svg is not";
        return false;
    }
    if (options.Html && options.Svg) {
        complaint = "--html and --svg do not go together: the screen is written as a page or as an image";
        return false;
    }
    return TakeField(request.Title, "title", SauceTitleSize, fields.Title, complaint) &&
           TakeField(request.Author, "author", SauceAuthorSize, fields.Author, complaint) &&
           TakeField(request.Group, "group", SauceGroupSize, fields.Group, complaint);
}

void ShapeLayout(const Sauce* record, const GivenFields& given, int width, Options& options, std::string& title,
                 PageCredits& credits)
{
    if (options.Html || options.Svg)
        options.Width = static_cast<unsigned>(width);
    bool screen = IsCharacterScreen(record);
    if (screen && (record->Flags & SauceIceColours) != 0)
        options.Ice = true;
    const Sauce none;
    const Sauce& fields = record ? *record : none;
    std::string named = Utf8Field(given.Title, fields.Title);
    if (!IsBlankTitle(named))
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
