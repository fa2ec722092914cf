/*
 * Merges the options with the input's record into the width, colours and page texts of a screen,
 * and builds the layouts from them. A field given in the options wins over the record's, even when
 * it is empty.
 */
#include "record_screen.hpp"

#include "output_record.hpp"
#include "sauce.hpp"

namespace at2ansi {

namespace {

// A field given in UTF-8, or else the record's, which is in code page 437.
std::string FieldOf(const char* given, const char* recorded)
{
    return given != nullptr ? std::string(given) : Utf8FromCp437(recorded);
}

} // namespace

RecordScreen ShapeScreen(const Options& options, const Sauce* record, const char* title, std::string_view untitled)
{
    RecordScreen screen{options, {}, {}};
    bool narrowed = false;
    if (options.Html || options.Svg || options.Reverse)
        screen.Shaped.Width = static_cast<unsigned>(ScreenWidth(record, options, narrowed));
    // The reads through `record` that depend on this flag need it to be false for a null record.
    bool characters = IsCharacterScreen(record);
    if (characters && (record->Flags & SauceIceColours) != 0)
        screen.Shaped.Ice = true;
    // An empty record stands in for a missing one, so the lookups below need no test for null.
    const Sauce none;
    const Sauce& fields = record != nullptr ? *record : none;
    screen.Title = FieldOf(title, fields.Title);
    if (IsBlankTitle(screen.Title))
        screen.Title = untitled;
    std::string author = FieldOf(options.Author, fields.Author);
    std::string group = FieldOf(options.Group, fields.Group);
    // With both present the credit reads "Author (Group)"; with only one, that one stands alone.
    if (!author.empty() && !group.empty())
        author += " (" + group + ")";
    screen.Credits.Author = PageTitle(author.empty() ? group : author);
    screen.Credits.Font = characters ? PageTitle(Utf8FromCp437(record->Font)) : std::string();
    return screen;
}

std::unique_ptr<LayoutPair> MakeLayoutPair(const RecordScreen& screen)
{
    Options titled = screen.Shaped;
    // This borrows the string in `screen`, so it is good only while `screen` lives.
    titled.Title = screen.Title.c_str();
    std::unique_ptr<LayoutPair> pair = MakeLayoutPair(titled);
    if (pair != nullptr) {
        pair->First.Frame.Credits = screen.Credits;
        pair->Second.Frame.Credits = screen.Credits;
    }
    return pair;
}

} // namespace at2ansi
